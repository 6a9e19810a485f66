-- Drives The Morsello in Ardour's headless session tool, as a user would in the DAW, and writes
-- what it rendered for the DAW tests to compare with the project's own processor.
--
--   ardour7-lua daw_session.lua FORMAT ACTION SESSION_DIR OUT_DIR
--
-- FORMAT is "vst3" or "lv2". ACTION "new" makes a session, checks what the DAW lists, renders
-- each case on a track of its own and saves the session with the reload cases set up;
-- ACTION "reopen" opens that session in a fresh process with the engine stopped and renders the
-- reload cases again; ACTION "reopen-running" does the same with the engine running while the
-- session opens and for a moment after, as in front of a user.
-- Every render is OUT_DIR/FORMAT-NAME.wav (stereo, 32-bit float), and OUT_DIR/FORMAT.cases
-- gets a line per render: the name, then "program=N" (-1 for none), "bypass=0|1",
-- "set=I:V,..." (parameter index and the normalised value the DAW was given) and
-- "shown=V,..." (the sixteen normalised values the DAW shows after the render), "preset=NAME"
-- (the preset the DAW shows as the last one chosen, spaces as "_", "-" for none), "setup=running"
-- for a case set up while the engine ran, "early=N" for an LV2 render whose test signal the DAW
-- started N samples early, and for a case in the "high" quality a last field "quality=high". A
-- reopen with the engine running also writes OUT_DIR/FORMAT.live: "NAME shown=V,... preset=NAME"
-- per reload case, read while the engine still ran.
-- Any failed check ends the script with an error, and so ardour7-lua with a non-zero status.

local format, action, session_dir, out_dir = arg[1], arg[2], arg[3], arg[4]
assert (format == "vst3" or format == "lv2", "usage: daw_session.lua vst3|lv2 new|reopen SESSION_DIR OUT_DIR")
assert (action == "new" or action == "reopen" or action == "reopen-running",
        "usage: daw_session.lua vst3|lv2 new|reopen|reopen-running SESSION_DIR OUT_DIR")

local plugin_id = format == "vst3" and "The Morsello" or "https://morsello.invalid/plugins/the-morsello"
local plugin_type = format == "vst3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
local render_length = 48000 -- 1 s at 48 kHz, 0.1 s of it silence

local recipe_names = {
	"soft centre", "toasted cloud", "inside out", "jam tomorrow", "crumbs in orbit",
	"midnight picnic", "bitten tape", "two crusts", "amber filling", "wrong lunch",
	"quiet deli", "chef's mistake", "alien cutlery", "folded napkin", "singing glass",
	"orbiting crumbs" }

local parameter_names = {
	"Bread type", "Bread mode", "Filling type", "left1", "left2", "left3", "right1", "right2",
	"right3", "fill1", "fill2", "fill3", "fill4", "toast", "bite", "Output" }

local function check (condition, message)
	if not condition then error ("FAILED: " .. message, 2) end
end

-- The settings of each render case. Parameters are given as the DAW gives them: normalised.
local cases = {
	{ name = "default" },
	{ name = "program-12", program = 12 },
	{ name = "program-8", program = 8 },
	{ name = "parameters", set = { { 0, 10 / 12 }, { 2, 7 / 8 }, { 1, 1 }, { 4, 0.25 }, { 7, 0.8 }, { 13, 0.7 }, { 14, 0.6 }, { 15, 0.5 } } },
	{ name = "program-then-parameters", program = 3, set = { { 13, 0.9 }, { 10, 0.2 } } },
	{ name = "bypass", program = 13, bypass = true },
}

-- The reload cases, each on a track of its own, saved and reopened: a program chosen while the
-- engine runs, then edits; the same with the program and edits made while it is stopped; and
-- edits alone. The edits move parameters the program sets (toast, left2, the bread kind).
local reload_cases = {
	{ name = "reload", program = 9, set = { { 13, 0.83 }, { 0, 0.5 }, { 4, 0.123 } } },
	{ name = "reload-stopped", program = 9, stopped = true, set = { { 13, 0.83 }, { 0, 0.5 }, { 4, 0.123 } } },
	{ name = "reload-edits", set = { { 13, 0.9 }, { 4, 0.333 }, { 0, 10 / 12 } } },
}

-- The DAW's bypass in the "high" quality (VST3). The quality is no parameter: the plug-in's own
-- chunk carries it. So "new" sets this case up (a program, the bypass) and saves it, its saved
-- chunk is switched to "high" before "reopen" opens the session (as a project saved in "high"
-- would hold it), and "reopen" renders it. (A user preset file would be the other way in, but
-- loading one hangs the DAW's session tool: see docs/hosts.md.)
local high_bypass_case = { name = "bypass-high", program = 13, bypass = true, quality = "high" }

if format == "lv2" then
	-- The DAW sets an LV2 plug-in's parameters (patch properties) through controls of its own, in
	-- plain values. Its bounces of an LV2 plug-in carry what the plug-in processed before (see
	-- docs/hosts.md), so the reload cases use settings whose sound no past silence changes: the
	-- recipe "folded napkin" (filter breads, wavefold filling), and kinds without a modulator or
	-- noise. Then a render before saving and one after reopening can be compared sample for
	-- sample, whatever the DAW ran in between.
	cases = { cases[1], cases[2], cases[3], cases[4], cases[5] }
	reload_cases = {
		{ name = "reload", program = 13, set = { { 13, 0.83 }, { 0, 1 / 12 }, { 4, 0.123 } } },
		{ name = "reload-stopped", program = 13, stopped = true, set = { { 13, 0.83 }, { 0, 1 / 12 }, { 4, 0.123 } } },
		{ name = "reload-edits", set = { { 13, 0.9 }, { 4, 0.333 }, { 0, 10 / 12 }, { 2, 0.75 } } },
		-- A user preset that run_daw_sessions.sh saved beforehand (the recipe, then the bread kind,
		-- left3, toast, bite and output moved, as tests/jalv/JalvCase.h lists them), loaded from
		-- the DAW's preset menu, with the engine running and stopped. With the engine running,
		-- toast is first moved through the DAW's control, which then keeps showing that value
		-- after the preset changed it: the reopened project must play the preset's toast.
		{ name = "reload-preset", program = 13, user_preset = "folded napkin, edited", first_set = { { 13, 0.5 } },
		  set = { { 0, 1 / 12 }, { 5, 0.45 }, { 13, 0.83 }, { 14, 0.35 }, { 15, 0.5625 } } },
		{ name = "reload-preset-stopped", program = 13, stopped = true, user_preset = "folded napkin, edited",
		  set = { { 0, 1 / 12 }, { 5, 0.45 }, { 13, 0.83 }, { 14, 0.35 }, { 15, 0.5625 } } },
	}
end

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_sample_rate (48000)
check (AudioEngine:start (false) == 0, "the dummy audio engine starts")
if action == "reopen" then
	-- Opened with the engine stopped, so that neither format processes anything before the
	-- render. (Stopping and starting the engine again in a reopened session crashes the DAW's
	-- session tool, so it is stopped once, before the session opens.)
	AudioEngine:stop (false)
	engine_running = false
end
-- "reopen-running" opens the session with the engine running and stops it once, for the renders.

-- The session is named after its folder, as the DAW names the folder that holds its audio.
local session_name = session_dir:match ("([^/]+)/*$")

local base64_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"

local function base64_decode (text)
	text = text:gsub ("[^%w%+/=]", "")
	local bytes = {}
	for i = 1, #text, 4 do
		local group, pad = 0, 0
		for j = i, i + 3 do
			local c = text:sub (j, j)
			group = group * 64 + (c == "=" and 0 or (base64_alphabet:find (c, 1, true) - 1))
			pad = pad + (c == "=" and 1 or 0)
		end
		local three = string.char ((group >> 16) & 255, (group >> 8) & 255, group & 255)
		bytes[#bytes + 1] = three:sub (1, 3 - pad)
	end
	return table.concat (bytes)
end

local function base64_encode (data)
	local out = {}
	for i = 1, #data, 3 do
		local a, b, c = data:byte (i, i + 2)
		local group = (a << 16) | ((b or 0) << 8) | (c or 0)
		local chars = {}
		for k = 3, 0, -1 do
			local index = (group >> (6 * k)) & 63
			chars[#chars + 1] = base64_alphabet:sub (index + 1, index + 1)
		end
		if not b then chars[3] = "=" end
		if not c then chars[4] = "=" end
		out[#out + 1] = table.concat (chars)
	end
	return table.concat (out)
end

-- The plug-in's chunk on the track of high_bypass_case, in the saved session file, switched to
-- the "high" quality. The DAW keeps a VST3 plug-in's state as Steinberg's preset layout (a header
-- with the offset of a chunk list; the component's state is the chunk "Comp"), in base64. The
-- component's state is the plug-in's own chunk (magic number, text length, the XML text, a zero
-- byte) followed by what the framework's wrapper appends; the root element gains quality="high".
local function switch_saved_chunk_to_high_quality ()
	local path = session_dir .. "/" .. session_name .. ".ardour"
	local file = assert (io.open (path, "rb"))
	local session = file:read ("a")
	file:close ()

	local route_at = session:find ('<Route [^>]*name="' .. high_bypass_case.name:gsub ("%p", "%%%0") .. '"')
	check (route_at, "the saved session holds the track " .. high_bypass_case.name)
	local next_route = session:find ("<Route ", route_at + 1) or #session
	local open_at, content_from = session:find ("<chunk>", route_at, true)
	local content_to = session:find ("</chunk>", content_from, true)
	check (open_at and open_at < next_route and content_to, "the track's plug-in has a saved chunk")

	local state = base64_decode (session:sub (content_from + 1, content_to - 1))
	check (state:sub (1, 4) == "VST3", "the saved chunk has Steinberg's preset layout")
	local class_id = state:sub (9, 40)
	local list_offset = string.unpack ("<i8", state, 41)
	check (state:sub (list_offset + 1, list_offset + 4) == "List", "the saved chunk lists its parts")
	local count = string.unpack ("<i4", state, list_offset + 5)
	local parts = {}
	for i = 0, count - 1 do
		local at = list_offset + 9 + 20 * i
		local id = state:sub (at, at + 3)
		local offset, size = string.unpack ("<i8i8", state, at + 4)
		parts[#parts + 1] = { id = id, data = state:sub (offset + 1, offset + size) }
	end

	local switched = false
	for _, part in ipairs (parts) do
		if part.id == "Comp" then
			local magic, length = string.unpack ("<I4I4", part.data)
			check (magic == 0x21324356, "the component's state is the plug-in's chunk")
			local text = part.data:sub (9, 8 + length)
			local high = text:gsub ("<MORSELLO_STATE ", '<MORSELLO_STATE quality="high" ', 1)
			check (high ~= text, "the chunk's root element")
			part.data = string.pack ("<I4I4", magic, #high) .. high .. part.data:sub (9 + length)
			switched = true
		end
	end
	check (switched, "the saved chunk holds the component's state")

	local header_size = 4 + 4 + 32 + 8
	local body, list, offset = {}, {}, header_size
	for _, part in ipairs (parts) do
		body[#body + 1] = part.data
		list[#list + 1] = part.id .. string.pack ("<i8i8", offset, #part.data)
		offset = offset + #part.data
	end
	state = "VST3" .. string.pack ("<i4", 1) .. class_id .. string.pack ("<i8", offset) .. table.concat (body)
	        .. "List" .. string.pack ("<i4", #parts) .. table.concat (list)

	file = assert (io.open (path, "wb"))
	file:write (session:sub (1, content_from), base64_encode (state), session:sub (content_to))
	file:close ()
end

if action == "new" then
	os.execute ("rm -rf '" .. session_dir .. "'")
	check (create_session (session_dir, session_name, 48000), "a new session")
else
	if format == "vst3" and action == "reopen" then switch_saved_chunk_to_high_quality () end
	check (load_session (session_dir, session_name), "the saved session opens")
end

-- The LV2 parameters' IDs in the parameters' order: the DAW's control for a parameter is named
-- "property-" and its URI, the plug-in's URI, a colon and the ID.
local parameter_ids = {
	"breadType", "breadMode", "fillingType", "left1", "left2", "left3", "right1", "right2",
	"right3", "fill1", "fill2", "fill3", "fill4", "toast", "bite", "output" }

-- The DAW's controls of an LV2 plug-in's parameters, by parameter index from 0.
local function property_controls (plugin)
	local automatable = plugin:to_insert ():to_automatable ()
	local by_name = {}
	for parameter in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (parameter, false)
		if not control:isnil () then by_name[control:name ()] = control end
	end
	local controls = {}
	for i, id in ipairs (parameter_ids) do
		controls[i - 1] = by_name["property-" .. plugin_id .. ":" .. id]
		check (controls[i - 1], "the DAW has a control for the LV2 parameter " .. id)
	end
	return controls
end

-- Sets a parameter as the DAW's generic controls do. Cases give normalised values (what a VST3
-- host sends); an LV2 host sends the plain value of the parameter's range.
local function set_parameter (plugin, index, normalised)
	if format == "vst3" then
		return ARDOUR.LuaAPI.set_processor_param (plugin, index, normalised)
	end
	local control = property_controls (plugin)[index]
	local range = control:desc ()
	control:set_value (range.lower + normalised * (range.upper - range.lower), PBD.GroupControlDisposition.NoGroup)
	return true
end

-- The sixteen values the DAW shows for the plug-in, normalised. For LV2 these are the values of
-- the DAW's own controls, which follow what the DAW sent (0 until it sends one).
local function shown_values (plugin)
	local values = {}
	local controls = format == "lv2" and property_controls (plugin) or nil
	for i = 0, 15 do
		local value
		if controls then
			local range = controls[i]:desc ()
			value = (controls[i]:get_value () - range.lower) / (range.upper - range.lower)
		else
			value = ARDOUR.LuaAPI.get_processor_param (plugin, i, true)
		end
		values[#values + 1] = string.format ("%.9g", value)
	end
	return table.concat (values, ",")
end

local function describe (case)
	local set = {}
	for _, s in ipairs (case.set or {}) do set[#set + 1] = string.format ("%d:%.9g", s[1], s[2]) end
	return string.format ("program=%d bypass=%d set=%s", case.program or -1, case.bypass and 1 or 0, table.concat (set, ","))
end

local function new_track (name)
	local tracks = Session:new_audio_track (2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	local track
	for t in tracks:iter () do track = t end
	tracks = nil
	check (track and not track:isnil (), "a new stereo track " .. name)
	return track
end

local function find_track (name)
	for r in Session:get_tracks ():iter () do
		if r:name () == name then return r end
	end
	return nil
end

-- In front of a user the engine runs all the time, and a VST3 plug-in's settings travel between
-- it and the DAW with the blocks it processes (see docs/hosts.md): values the DAW queued when
-- the plug-in was inserted arrive with the first block, a program's values reach the DAW with
-- the next one. So the cases are set up with the engine running, a moment after each step, and
-- rendered after one stop of the engine. A VST3 plug-in is prepared afresh for every render,
-- which clears what it processed before; an LV2 plug-in is not, so the LV2 cases that are
-- compared with the processor given a known history are made after the engine stopped, and
-- only the LV2 reload cases, whose sound no past silence changes, are set up while it runs.
-- (Each stop and start of the engine risks a crash in the session tool's butler thread, so the
-- engine stops once.)
local engine_running = true

local function stop_engine ()
	AudioEngine:stop (false)
	engine_running = false
end

local function let_blocks_run ()
	if engine_running then sleep (0.3) end
end

local apply_case

-- Adds the plug-in to a track and applies a case's settings through the DAW.
local function add_plugin (track, case)
	local plugin = ARDOUR.LuaAPI.new_plugin (Session, plugin_id, plugin_type, "")
	check (not plugin:isnil (), "the DAW finds The Morsello (" .. format .. ")")
	check (track:add_processor_by_index (plugin, 0, nil, true) == 0, "the plug-in goes on the track")
	let_blocks_run ()

	-- A case set up with the engine stopped: the plug-in goes in while it runs (so the DAW's
	-- queue of its first values is delivered), the rest of the case after the stop.
	if case.stopped then return plugin end
	apply_case (plugin, case)
	return plugin
end

-- Applies a case's program, edits and bypass through the DAW.
apply_case = function (plugin, case)
	for _, s in ipairs (case.first_set or {}) do
		check (set_parameter (plugin, s[1], s[2]), "the DAW sets parameter " .. s[1])
	end
	if case.first_set then let_blocks_run () end
	if case.user_preset then
		local engine_plugin = plugin:to_insert ():plugin (0)
		local preset = engine_plugin:preset_by_label (case.user_preset)
		check (preset and preset.user, "the preset menu has the user's " .. case.user_preset)
		check (engine_plugin:load_preset (preset), "the DAW loads " .. case.user_preset)
		let_blocks_run ()
		return
	end
	if case.program then
		local engine_plugin = plugin:to_insert ():plugin (0)
		local preset = engine_plugin:preset_by_label (recipe_names[case.program + 1])
		check (preset, "the preset menu has " .. recipe_names[case.program + 1])
		check (engine_plugin:load_preset (preset), "the DAW loads " .. recipe_names[case.program + 1])
		let_blocks_run ()
	end
	for _, s in ipairs (case.set or {}) do
		check (set_parameter (plugin, s[1], s[2]), "the DAW sets parameter " .. s[1])
	end
	if case.set then let_blocks_run () end
	if case.bypass then
		if format == "vst3" then
			check (ARDOUR.LuaAPI.set_processor_param (plugin, 16, 1), "the DAW sets the plug-in's bypass")
		else
			plugin:deactivate ()
		end
		let_blocks_run ()
	end
end

local cases_file = assert (io.open (out_dir .. "/" .. format .. ".cases", action == "new" and "w" or "a"))

-- The preset the DAW shows as the plug-in's last one (its name, or "-" for none).
local function shown_preset (plugin)
	local preset = plugin:to_insert ():plugin (0):last_preset ()
	return (preset and preset.valid and preset.label ~= "") and preset.label or "-"
end

-- Renders a track offline from the session's start, with the engine stopped, and moves the two
-- mono files the DAW writes into OUT_DIR as one stereo WAV (by the comparison program).
-- The first sample of a rendered WAV file (32-bit float) that is not silence, counted from 0, or
-- nil for a silent file.
local function onset_of (path)
	local file = assert (io.open (path, "rb"))
	local data = file:read ("a")
	file:close ()
	local position = 13
	while position + 8 <= #data do
		local id, size = string.unpack ("<c4I4", data, position)
		if id == "data" then
			for i = 0, size // 4 - 1 do
				if string.unpack ("<f", data, position + 8 + 4 * i) ~= 0 then return i end
			end
			return nil
		end
		position = position + 8 + size + size % 2
	end
	return nil
end

-- The test signal's sound starts at sample 4800, and no render can sound before its input.
local signal_start = 4800

local function render (track, plugin, case)
	local region_name = format .. "-" .. case.name
	local folder = session_dir .. "/interchange/" .. session_name .. "/audiofiles/"

	-- Now and then the DAW runs a processor just added, with its engine stopped, once on 1024
	-- samples before the bounce, so the new test signal starts that much early (docs/hosts.md).
	-- A VST3 plug-in is prepared afresh for every bounce, so the render is simply made again. An
	-- LV2 plug-in is not: it has run on those samples (silence, the signal's first 1024), so the
	-- render is kept and the cases line says how early its signal came ("early=N"), which the
	-- comparison models.
	local early = 0
	for take = 1, 3 do
		-- The test signal is generated by a Lua processor in front of the plug-in, new per render.
		local signal = ARDOUR.LuaAPI.new_luaproc (Session, "Morsello Test Signal")
		check (not signal:isnil (), "the test signal processor is found")
		check (track:add_processor_by_index (signal, 0, nil, true) == 0, "the test signal goes on the track")

		local take_name = take == 1 and region_name or (region_name .. "-take" .. take)
		local region = track:bounce_range (0, render_length, ARDOUR.InterThreadInfo (), track:main_outs (), false, take_name)
		check (not region:isnil (), "the DAW renders " .. take_name)
		check (region:length ():samples () == render_length, "the render's length")
		region = nil
		-- The DAW removes processors only while its engine runs; switched off, the generator passes
		-- its input on and is saved switched off.
		signal:deactivate ()
		signal = nil

		for _, side in ipairs ({ "L", "R" }) do
			local from = folder .. take_name .. "%" .. side .. ".wav"
			local to = out_dir .. "/" .. region_name .. "-" .. side .. ".wav"
			check (os.rename (from, to), "the render " .. from .. " is written")
		end

		local onset = onset_of (out_dir .. "/" .. region_name .. "-L.wav")
		if onset == nil or onset >= signal_start then break end
		if format == "lv2" then
			print (string.format ("%s sounds from sample %d, before its signal", region_name, onset))
			early = signal_start - onset
			break
		end
		print (string.format ("%s sounds from sample %d, before its signal: rendered again", region_name, onset))
		check (take < 3, region_name .. " sounds from sample " .. onset .. ", before its signal")
	end
	cases_file:write (string.format ("%s %s shown=%s preset=%s%s%s%s\n", case.name, describe (case), shown_values (plugin),
	                                 (string.gsub (shown_preset (plugin), " ", "_")),
	                                 case.running and " setup=running" or "",
	                                 early > 0 and (" early=" .. early) or "",
	                                 case.quality and (" quality=" .. case.quality) or ""))
end

if action == "new" then
	local case_tracks = {}

	-- The reload cases: set up and rendered once now, saved, and rendered again by each reopen.
	local function add_reload_cases ()
		for _, reload_case in ipairs (reload_cases) do
			local reload_track = new_track (reload_case.name)
			local running = engine_running and not reload_case.stopped
			case_tracks[#case_tracks + 1] = { track = reload_track, plugin = add_plugin (reload_track, reload_case),
			                                  case = { name = "before-" .. reload_case.name, program = reload_case.program,
			                                           set = reload_case.set, stopped = reload_case.stopped,
			                                           user_preset = reload_case.user_preset, first_set = reload_case.first_set,
			                                           running = running } }
			reload_track = nil
		end
	end

	if format == "lv2" then
		add_reload_cases ()
		stop_engine ()
	end

	-- What the DAW lists: name, vendor, parameters and the factory programs.
	local track = new_track ("listing")
	local plugin = add_plugin (track, {})
	local engine_plugin = plugin:to_insert ():plugin (0)
	check (engine_plugin:name () == "The Morsello", "the name, not " .. engine_plugin:name ())
	check (engine_plugin:maker () == "Morsello Kitchen", "the vendor, not " .. engine_plugin:maker ())

	if format == "vst3" then
		check (engine_plugin:parameter_count () == 17, "sixteen parameters and bypass, not " .. engine_plugin:parameter_count ())
		for i = 0, 15 do
			check (engine_plugin:parameter_label (i) == parameter_names[i + 1],
			       "parameter " .. i .. " is " .. parameter_names[i + 1] .. ", not " .. engine_plugin:parameter_label (i))
		end
		check (engine_plugin:parameter_label (16) == "Bypass", "the last parameter is the bypass")
	else
		property_controls (plugin)
	end

	for i, recipe in ipairs (recipe_names) do
		local preset = engine_plugin:preset_by_label (recipe)
		check (preset, "the preset menu lists " .. recipe)
		check (not preset.user, recipe .. " is a factory preset, not the user's")
		check (preset.uri:match ("(%d+)$") == (format == "vst3" and string.format ("%04d", i - 1) or tostring (i)),
		       recipe .. " is program " .. (i - 1) .. " (" .. preset.uri .. ")")
	end
	check (not engine_plugin:preset_by_label ("elevenses"), "no preset beyond the sixteen")
	engine_plugin = nil
	plugin = nil
	track = nil

	for _, case in ipairs (cases) do
		local case_track = new_track (case.name)
		case_tracks[#case_tracks + 1] = { track = case_track, plugin = add_plugin (case_track, case), case = case }
		case_track = nil
	end

	if format == "vst3" then add_reload_cases () end

	-- Set up and saved now, rendered by "reopen" (see high_bypass_case).
	if format == "vst3" then
		local high_track = new_track (high_bypass_case.name)
		add_plugin (high_track, { program = high_bypass_case.program, bypass = high_bypass_case.bypass })
		high_track = nil
	end

	if format == "vst3" then stop_engine () end
	for _, entry in ipairs (case_tracks) do
		if entry.case.stopped then apply_case (entry.plugin, entry.case) end
	end
	for _, entry in ipairs (case_tracks) do
		render (entry.track, entry.plugin, entry.case)
	end
	case_tracks = nil
	collectgarbage ()
	check (Session:save_state ("", false, false, false, false, false) == 0, "the session is saved")
else
	-- A user reopens the project and listens: with the engine running, blocks run for a moment
	-- before the values are read and the engine is stopped for the renders.
	if action == "reopen-running" then sleep (1) end
	-- A reopened track and its plug-in (after the switched-off test signal of a first render).
	local function reopened (name)
		local route = find_track (name)
		check (route, "the reopened session has the track " .. name)
		local track = route:to_track ()
		route = nil
		local plugin
		for i = 0, 3 do
			local candidate = track:nth_plugin (i)
			if not candidate:isnil () and candidate:to_insert ():plugin (0):name () == "The Morsello" then plugin = candidate end
		end
		check (plugin, "the reopened track " .. name .. " has the plug-in")
		return track, plugin
	end

	local found = {}
	for _, reload_case in ipairs (reload_cases) do
		local track, plugin = reopened (reload_case.name)
		found[#found + 1] = { track = track, plugin = plugin, case = reload_case }
		track = nil
		plugin = nil
	end
	if action == "reopen-running" then
		-- What the DAW shows while the engine still runs, before anything is prepared again.
		local live_file = assert (io.open (out_dir .. "/" .. format .. ".live", "w"))
		for _, entry in ipairs (found) do
			live_file:write (string.format ("%s shown=%s preset=%s\n", entry.case.name, shown_values (entry.plugin),
			                                string.gsub (shown_preset (entry.plugin), " ", "_")))
		end
		live_file:close ()
		stop_engine ()
	end
	for _, entry in ipairs (found) do
		local suffix = action == "reopen-running" and "-reopened-running" or "-reopened"
		render (entry.track, entry.plugin, { name = entry.case.name .. suffix, program = entry.case.program, set = entry.case.set })
	end
	found = nil

	-- The DAW's bypass in "high": rendered once, by the reopen with the engine stopped.
	if format == "vst3" and action == "reopen" then
		local high_track, high_plugin = reopened (high_bypass_case.name)
		check (ARDOUR.LuaAPI.get_processor_param (high_plugin, 16, true) == 1, "the reopened plug-in is bypassed")
		render (high_track, high_plugin, high_bypass_case)
		high_plugin = nil
		high_track = nil
	end
end

cases_file:close ()

-- Lua references to the session's objects must be gone before the session closes.
collectgarbage ()
close_session ()
collectgarbage ()
