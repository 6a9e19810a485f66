-- Stops and starts the audio engine of Ardour's headless session tool again and again, in a new
-- session or in a saved one: for the investigation of the tool's crashes when its engine stops
-- and starts (docs/hosts.md, "Ardour 7.3"). Not part of the test command; run it through
-- tests/daw/session_tool_loop.sh.
--
--   ardour7-lua engine_cycles.lua SESSION_DIR CYCLES PLUGIN
--
-- PLUGIN "vst3" or "lv2": a new session at SESSION_DIR with a stereo track holding The
-- Morsello; "none": the same without a plug-in; "open": the saved session at SESSION_DIR,
-- opened with the engine running. Then CYCLES times: the engine stops, starts and runs 0.1 s.

local session_dir, cycles, plugin = arg[1], tonumber (arg[2]), arg[3]
assert (cycles and (plugin == "vst3" or plugin == "lv2" or plugin == "none" or plugin == "open"),
        "usage: engine_cycles.lua SESSION_DIR CYCLES vst3|lv2|none|open")

AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_sample_rate (48000)
assert (AudioEngine:start (false) == 0, "the dummy audio engine starts")

local session_name = session_dir:match ("([^/]+)/*$")

if plugin == "open" then
	assert (load_session (session_dir, session_name), "the saved session opens")
else
	os.execute ("rm -rf '" .. session_dir .. "'")
	assert (create_session (session_dir, session_name, 48000), "a new session")
	local tracks = Session:new_audio_track (2, 2, nil, 1, "track", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	local track
	for t in tracks:iter () do track = t end
	tracks = nil
	if plugin ~= "none" then
		local id = plugin == "vst3" and "The Morsello" or "https://morsello.invalid/plugins/the-morsello"
		local kind = plugin == "vst3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
		local processor = ARDOUR.LuaAPI.new_plugin (Session, id, kind, "")
		assert (not processor:isnil (), "the DAW finds The Morsello")
		assert (track:add_processor_by_index (processor, 0, nil, true) == 0, "the plug-in goes on the track")
		processor = nil
	end
	track = nil
end

sleep (0.1)
for i = 1, cycles do
	AudioEngine:stop (false)
	assert (AudioEngine:start (false) == 0, "the engine starts again, cycle " .. i)
	sleep (0.1)
end
print ("engine stopped and started " .. cycles .. " times")

collectgarbage ()
close_session ()
collectgarbage ()
