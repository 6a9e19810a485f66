/*
 * Describes and runs one LV2 plug-in through lilv. Host loads the core and plug-in bundles into a
 * lilv world, finds the plug-in, and describe() reads its name, class, parameters and presets from
 * that world. instantiate() builds a RunningPlugin, which offers URID map and unmap, block-length
 * options and bounded block length, then connects every port and activates the plug-in. Parameter
 * changes are queued and written as patch:Set atoms into the atom input when process() runs. Each
 * instance keeps raw references to the Host's lilv world, plug-in and URID table, so the Host must
 * outlive every instance it makes.
 */
#include "Lv2Host.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>

namespace lv2host
{
namespace
{
    // Prefixes that get a local name appended (rdfs + "label", rdf + "value") to form predicate
    // URIs for lilv_world_get.
    constexpr const char* rdfsNs = "http://www.w3.org/2000/01/rdf-schema#";
    constexpr const char* rdfNs = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
    constexpr const char* doapDescription = "http://usefulinc.com/ns/doap#description";

    // Owns a node lilv hands over (lilv_new_*, lilv_world_get, lilv_plugin_get_*).
    struct Node
    {
        explicit Node (LilvNode* n = nullptr) : node (n) {}
        ~Node() { lilv_node_free (node); }
        // Copying is deleted so each node is freed once; the implicit conversion lets a Node go
        // wherever lilv takes a const LilvNode*.
        Node (const Node&) = delete;
        Node& operator= (const Node&) = delete;
        operator const LilvNode*() const { return node; }
        LilvNode* node;
    };

    // Owns a node collection from lilv; it has no conversion, so callers use .nodes and check it
    // for null before reading it.
    struct Nodes
    {
        explicit Nodes (LilvNodes* n) : nodes (n) {}
        ~Nodes() { lilv_nodes_free (nodes); }
        Nodes (const Nodes&) = delete;
        Nodes& operator= (const Nodes&) = delete;
        LilvNodes* nodes;
    };

    // Returns an empty string for a missing node, for example a plug-in with no author email. URIs
    // are read as URIs, and any other node is read as its literal text.
    std::string asString (const LilvNode* node)
    {
        if (node == nullptr)
            return {};

        if (lilv_node_is_uri (node))
            return lilv_node_as_uri (node);

        return lilv_node_as_string (node);
    }

    std::string uriString (const std::string& base, const char* name) { return base + name; }

    // URIDs as a host keeps them: one number per URI for the life of the host.
    struct UridMap
    {
        // Maps each URI to its number; uris holds the URI for number n at index n - 1.
        std::map<std::string, LV2_URID> ids;
        std::vector<std::string> uris;

        // Numbers start at 1 and grow by one, so 0 is never issued. Mapping "a", "b", then "a"
        // again returns 1, 2, 1.
        LV2_URID map (const char* uri)
        {
            const auto found = ids.find (uri);

            if (found != ids.end())
                return found->second;

            uris.emplace_back (uri);
            // The URI is appended first, so the new size is the new number: the third distinct URI
            // gets 3.
            return ids[uri] = (LV2_URID) uris.size();
        }

        const char* unmap (LV2_URID urid) const
        {
            // 0 and any number above the count of mapped URIs give nullptr instead of reading out
            // of range.
            return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
        }
    };
} // namespace

// Owns the lilv world and frees it in the destructor. plugin is never freed here because it
// belongs to the world's plug-in list.
struct Host::World
{
    LilvWorld* world = lilv_world_new();
    const LilvPlugin* plugin = nullptr;
    UridMap urids;

    ~World() { lilv_world_free (world); }

    Node uri (const std::string& text) const { return Node { lilv_new_uri (world, text.c_str()) }; }

    // Returns the first object of the triple (subject, predicate, any), or a null Node when there
    // is none. The predicate node is freed on return.
    Node get (const LilvNode* subject, const std::string& predicate) const
    {
        Node p = uri (predicate);
        return Node { lilv_world_get (world, subject, p, nullptr) };
    }
};

Host::Host (const std::string& bundlePath, const std::string& coreBundlePath, const std::string& pluginUri)
    : world (std::make_unique<World>())
{
    // lilv_world_load_bundle takes a directory URI ending in a slash. "bundles/x" becomes
    // "bundles/x/", and an empty path becomes "/".
    auto loadBundle = [this] (std::string path)
    {
        if (path.empty() || path.back() != '/')
            path += '/';

        Node bundle { lilv_new_file_uri (world->world, nullptr, path.c_str()) };
        lilv_world_load_bundle (world->world, bundle);
    };

    // Both bundles are loaded before the specifications and plug-in classes, so lilv sees the
    // definitions from both bundles when it builds them.
    loadBundle (coreBundlePath);
    loadBundle (bundlePath);
    lilv_world_load_specifications (world->world);
    lilv_world_load_plugin_classes (world->world);

    Node uri = world->uri (pluginUri);
    world->plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world->world), uri);

    // world is already constructed when this throws, so its destructor still frees the lilv world.
    if (world->plugin == nullptr)
        throw std::runtime_error ("no plug-in " + pluginUri + " in " + bundlePath);
}

Host::~Host() = default;

Description Host::describe() const
{
    const auto* plugin = world->plugin;
    Description result;

    {
        // lilv_plugin_get_name hands over a new node; the Node frees it at the end of the block.
        Node name { lilv_plugin_get_name (plugin) };
        result.name = asString (name);
    }

    const auto* pluginClass = lilv_plugin_get_class (plugin);
    result.classUri = asString (lilv_plugin_class_get_uri (pluginClass));
    result.classLabel = asString (lilv_plugin_class_get_label (pluginClass));

    {
        Node predicate = world->uri (doapDescription);
        Nodes values { lilv_plugin_get_value (plugin, predicate) };
        // Only the first doap:description is kept, and it is empty when the plug-in has none.
        result.description = asString (values.nodes != nullptr ? lilv_nodes_get_first (values.nodes) : nullptr);
    }

    {
        Node email { lilv_plugin_get_author_email (plugin) };
        result.authorEmail = asString (email);
    }

    {
        Nodes features { lilv_plugin_get_required_features (plugin) };
        LILV_FOREACH (nodes, i, features.nodes)
        result.requiredFeatures.push_back (asString (lilv_nodes_get (features.nodes, i)));
    }

    // Parameters: what the plug-in lists as writable, each described by its own subject.
    const std::string rdfs = rdfsNs;
    Node writable = world->uri (LV2_PATCH__writable);
    Node scalePointPredicate = world->uri (LV2_CORE__scalePoint);
    // Finds every object of (plug-in URI, patch:writable, any); each object is a parameter subject
    // read below.
    Nodes parameters { lilv_world_find_nodes (world->world, lilv_plugin_get_uri (plugin), writable, nullptr) };

    LILV_FOREACH (nodes, i, parameters.nodes)
    {
        const auto* node = lilv_nodes_get (parameters.nodes, i);
        Parameter parameter;
        parameter.uri = asString (node);
        parameter.label = asString (world->get (node, rdfs + "label"));

        Node minimum = world->get (node, LV2_CORE__minimum);
        Node maximum = world->get (node, LV2_CORE__maximum);
        Node defaultValue = world->get (node, LV2_CORE__default);
        // A range needs all three of minimum, maximum and default. If any one is missing, the
        // three floats stay 0.
        parameter.hasRange = minimum.node != nullptr && maximum.node != nullptr && defaultValue.node != nullptr;

        if (parameter.hasRange)
        {
            parameter.minimum = lilv_node_as_float (minimum);
            parameter.maximum = lilv_node_as_float (maximum);
            parameter.defaultValue = lilv_node_as_float (defaultValue);
        }

        // Each scale point is its own subject, read for rdfs:label and rdf:value.
        Nodes points { lilv_world_find_nodes (world->world, node, scalePointPredicate, nullptr) };
        LILV_FOREACH (nodes, j, points.nodes)
        {
            const auto* point = lilv_nodes_get (points.nodes, j);
            // A scale point without rdf:value gets -1.0f, which sorts it before the non-negative
            // values.
            Node value = world->get (point, uriString (rdfNs, "value"));
            parameter.scalePoints.push_back ({ asString (world->get (point, rdfs + "label")),
                                               value.node != nullptr ? lilv_node_as_float (value) : -1.0f });
        }

        // std::sort is not stable, so points with equal values can come out in either order.
        std::sort (parameter.scalePoints.begin(), parameter.scalePoints.end(),
                   [] (const ScalePoint& a, const ScalePoint& b)
                   { return a.value < b.value; });
        result.parameters.push_back (std::move (parameter));
    }

    // Presets, found and read as a host does: related resources of type pset:Preset, each loaded
    // before its label and comment are read.
    Node presetClass = world->uri (LV2_PRESETS__Preset);
    Nodes presets { lilv_plugin_get_related (plugin, presetClass) };

    LILV_FOREACH (nodes, i, presets.nodes)
    {
        const auto* node = lilv_nodes_get (presets.nodes, i);
        // A preset's label and comment may sit in a file of their own, so the resource is loaded
        // before world->get reads them.
        lilv_world_load_resource (world->world, node);
        result.presets.push_back ({ asString (node),
                                    asString (world->get (node, rdfs + "label")),
                                    asString (world->get (node, rdfs + "comment")) });
    }

    // Sorting by URI gives a fixed order regardless of the order lilv lists related resources.
    std::sort (result.presets.begin(), result.presets.end(),
               [] (const Preset& a, const Preset& b)
               { return a.uri < b.uri; });
    return result;
}

//==============================================================================
namespace
{
    class RunningPlugin final : public Instance
    {
    public:
        // Features, options and the forge are set up before lilv_plugin_instantiate, because the
        // plug-in reads the feature array while it instantiates.
        RunningPlugin (const LilvPlugin* pluginIn, LilvWorld* worldIn, UridMap& urids, double sampleRate, int blockSizeIn)
            : plugin (pluginIn), world (worldIn), blockSize (blockSizeIn), uridMap (urids)
        {
            // Both callbacks go through the UridMap shared with the Host, so the plug-in's URIDs
            // match those used by setParameter and the state methods.
            mapFeatureData = { &urids, [] (LV2_URID_Map_Handle handle, const char* uri)
                               { return static_cast<UridMap*> (handle)->map (uri); } };
            unmapFeatureData = { &urids, [] (LV2_URID_Unmap_Handle handle, LV2_URID urid)
                                 { return static_cast<UridMap*> (handle)->unmap (urid); } };

            // The maximum block length is the block size the instance is made with, and the
            // minimum is 1, from minBlockLength.
            maxBlockLength = blockSize;
            options[0] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength),
                           sizeof (int32_t), urids.map (LV2_ATOM__Int), &maxBlockLength };
            options[1] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__minBlockLength),
                           sizeof (int32_t), urids.map (LV2_ATOM__Int), &minBlockLength };
            // The all-zero option ends the options array.
            options[2] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

            mapFeature = { LV2_URID__map, &mapFeatureData };
            unmapFeature = { LV2_URID__unmap, &unmapFeatureData };
            optionsFeature = { LV2_OPTIONS__options, options };
            boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };

            patchSet = urids.map (LV2_PATCH__Set);
            patchProperty = urids.map (LV2_PATCH__property);
            patchValue = urids.map (LV2_PATCH__value);
            atomChunk = urids.map (LV2_ATOM__Chunk);
            lv2_atom_forge_init (&forge, &mapFeatureData);

            // features is the null-terminated array of four features declared below.
            instance = lilv_plugin_instantiate (plugin, sampleRate, features);

            // Throwing here skips the destructor, so a null instance is never deactivated or
            // freed.
            if (instance == nullptr)
                throw std::runtime_error ("the plug-in refused to instantiate");

            // Ports are connected before activation; control inputs already hold their defaults
            // when the plug-in starts.
            connectPorts();
            lilv_instance_activate (instance);
        }

        ~RunningPlugin() override
        {
            // Deactivation comes before lilv_instance_free, the reverse of activation.
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }

        void setParameter (const std::string& parameterUri, float value) override
        {
            // Nothing reaches the plug-in until process(). Changes are sent in the order they were
            // queued, and an unknown URI simply gets a new URID.
            pending.push_back ({ uridMap.map (parameterUri.c_str()), value });
        }

        void loadPreset (const std::string& presetUri) override
        {
            Node preset { lilv_new_uri (world, presetUri.c_str()) };
            auto* state = lilv_state_new_from_world (world, &mapFeatureData, preset);

            if (state == nullptr)
                throw std::runtime_error ("no preset " + presetUri);

            // The same feature array is passed, so restoring the preset sees the same URID map as
            // instantiation did.
            lilv_state_restore (state, instance, nullptr, nullptr, 0, features);
            lilv_state_free (state);
        }

        void restoreStateString (const std::string& key, const std::string& value) override
        {
            // A plug-in without the state extension returns null here, and one may offer the
            // interface without restore.
            const auto* state = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));

            if (state == nullptr || state->restore == nullptr)
                throw std::runtime_error ("the plug-in has no state interface");

            // Holds a reference to value, which is valid only for the duration of the restore call
            // below.
            struct Stored
            {
                LV2_URID key, type;
                const std::string& value;
            } stored { uridMap.map (key.c_str()), uridMap.map (LV2_ATOM__String), value };

            // Answers only the one key; any other key the plug-in asks for gets nullptr, as if it
            // were absent. The size counts the terminating zero, so "abc" is given as 4 bytes.
            auto retrieve = [] (LV2_State_Handle handle, uint32_t requested, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
            {
                const auto& property = *static_cast<const Stored*> (handle);

                if (requested != property.key)
                    return nullptr;

                *size = property.value.size() + 1;
                *type = property.type;
                *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                return property.value.c_str();
            };

            // The handle is the address of stored on this stack frame, so the plug-in must not
            // keep it past this call.
            if (state->restore (lilv_instance_get_handle (instance), retrieve, &stored, 0, features) != LV2_STATE_SUCCESS)
                throw std::runtime_error ("the plug-in refused the state");
        }

        std::string saveStateString (const std::string& key) override
        {
            const auto* state = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));

            if (state == nullptr || state->save == nullptr)
                throw std::runtime_error ("the plug-in has no state interface");

            struct Wanted
            {
                LV2_URID key, stringType;
                std::string value;
            } wanted { uridMap.map (key.c_str()), uridMap.map (LV2_ATOM__String), {} };

            // Every store call returns success, but only a string under the wanted key is kept.
            // Other keys and types are dropped, and an empty value (size 0) is ignored.
            auto store = [] (LV2_State_Handle handle, uint32_t storedKey, const void* value, size_t size, uint32_t type, uint32_t) -> LV2_State_Status
            {
                auto& property = *static_cast<Wanted*> (handle);

                if (storedKey == property.key && type == property.stringType && size > 0)
                    property.value.assign (static_cast<const char*> (value), size - 1); // without its terminating zero

                return LV2_STATE_SUCCESS;
            };

            if (state->save (lilv_instance_get_handle (instance), store, &wanted, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features) != LV2_STATE_SUCCESS)
                throw std::runtime_error ("the plug-in could not save its state");

            // Empty when the plug-in stored nothing under the key as an atom:String.
            return wanted.value;
        }

        void setEnabled (bool enabled) override
        {
            if (enabledPort < 0)
                throw std::runtime_error ("the plug-in has no port designated lv2:enabled");

            // The port is connected to this slot, so the plug-in reads the new value at the next
            // run.
            controlValues[(size_t) enabledPort] = enabled ? 1.0f : 0.0f;
        }

        int getReportedLatency() const override
        {
            // The float is truncated toward zero: a reported 64.7 gives 64.
            return latencyPort < 0 ? -1 : (int) controlValues[(size_t) latencyPort];
        }

        void saveState (const std::string& directory, const std::string& label) override
        {
            // The directory serves as the scratch, copy, link and save directory. portValue is
            // called with this object as its user data.
            auto* state = lilv_state_new_from_instance (plugin, instance, &mapFeatureData, nullptr, directory.c_str(),
                                                        directory.c_str(), directory.c_str(), portValue, this,
                                                        LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features);

            if (state == nullptr)
                throw std::runtime_error ("the plug-in's state could not be read");

            lilv_state_set_label (state, label.c_str());
            const auto result = lilv_state_save (world, &mapFeatureData, &unmapFeatureData, state, nullptr,
                                                 directory.c_str(), "state.ttl");
            lilv_state_free (state);

            // lilv_state_save returns nonzero on failure, and the state is freed before the check
            // so nothing leaks when this throws.
            if (result != 0)
                throw std::runtime_error ("the state could not be saved in " + directory);
        }

        void process (const float* const* inputs, float* const* outputs, int numSamples) override
        {
            // The input copies and the block length given to the plug-in are both sized by
            // blockSize, so a longer block is refused.
            if (numSamples > blockSize)
                throw std::runtime_error ("block longer than the instance was made for");

            // The caller's channels are const, and the port takes a writable pointer, so the
            // samples are copied into buffers this object owns. connectPorts guarantees exactly
            // two audio inputs.
            for (size_t i = 0; i < audioInputs.size() && i < 2; ++i)
            {
                std::copy (inputs[i], inputs[i] + numSamples, inputBuffers[i].begin());
                lilv_instance_connect_port (instance, audioInputs[i], inputBuffers[i].data());
            }

            // Outputs are connected straight to the caller's buffers, again on every call, since
            // those pointers can change between calls.
            for (size_t i = 0; i < audioOutputs.size() && i < 2; ++i)
                lilv_instance_connect_port (instance, audioOutputs[i], outputs[i]);

            writeEvents();

            // The output sequence's size tells the plug-in how much room it has.
            auto* out = reinterpret_cast<LV2_Atom*> (eventOutput.data());
            // With 4096 elements of 8 bytes, the plug-in is told it has 32768 - 8 = 32760 bytes
            // after the atom header.
            out->size = (uint32_t) (eventOutput.size() * sizeof (eventOutput[0]) - sizeof (LV2_Atom));
            out->type = atomChunk;

            lilv_instance_run (instance, (uint32_t) numSamples);
        }

    private:
        // The values of the input control ports (enabled, free-wheeling), which a saved state
        // carries along with the plug-in's own.
        static const void* portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type)
        {
            auto& running = *static_cast<RunningPlugin*> (self);
            Node symbolNode { lilv_new_string (running.world, symbol) };
            const auto* port = lilv_plugin_get_port_by_symbol (running.plugin, symbolNode);

            if (port == nullptr)
                return nullptr;

            *size = sizeof (float);
            *type = running.uridMap.map (LV2_ATOM__Float);
            return &running.controlValues[lilv_port_get_index (running.plugin, port)];
        }

        void connectPorts()
        {
            Node audioClass { lilv_new_uri (world, LV2_CORE__AudioPort) };
            Node controlClass { lilv_new_uri (world, LV2_CORE__ControlPort) };
            Node atomClass { lilv_new_uri (world, LV2_ATOM__AtomPort) };
            Node inputClass { lilv_new_uri (world, LV2_CORE__InputPort) };
            Node enabledDesignation { lilv_new_uri (world, LV2_CORE__enabled) };
            Node latencyDesignation { lilv_new_uri (world, LV2_CORE__latency) };

            const auto numPorts = lilv_plugin_get_num_ports (plugin);
            // controlValues is sized once here and never resized, so the addresses connected to
            // control ports stay valid for the instance's life.
            controlValues.resize (numPorts, 0.0f);
            std::vector<float> defaults (numPorts, 0.0f);
            // lilv writes NaN where a port has no default, and only defaults are asked for.
            lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());

            for (uint32_t index = 0; index < numPorts; ++index)
            {
                const auto* port = lilv_plugin_get_port_by_index (plugin, index);
                const bool isInput = lilv_port_is_a (plugin, port, inputClass);

                if (lilv_port_is_a (plugin, port, audioClass))
                {
                    (isInput ? audioInputs : audioOutputs).push_back (index);
                }
                else if (lilv_port_is_a (plugin, port, controlClass))
                {
                    // Control ports (enabled, free-wheeling, latency) start at their defaults;
                    // setEnabled() moves the first, the plug-in writes the last.
                    controlValues[index] = defaults[index] == defaults[index] ? defaults[index] : 0.0f;
                    // Input and output control ports alike point into controlValues; the plug-in
                    // writes the latency into its slot.
                    lilv_instance_connect_port (instance, index, &controlValues[index]);

                    if (isDesignated (port, enabledDesignation))
                        enabledPort = (int) index;
                    else if (isDesignated (port, latencyDesignation))
                        latencyPort = (int) index;
                }
                else if (lilv_port_is_a (plugin, port, atomClass))
                {
                    // Atom input ports read eventInput and atom output ports write eventOutput.
                    lilv_instance_connect_port (instance, index, isInput ? eventInput.data() : eventOutput.data());
                }
                else
                {
                    throw std::runtime_error ("a port of a kind this host does not know");
                }
            }

            // Input copies are sized to the block size, which process() checks numSamples against.
            for (auto& buffer : inputBuffers)
                buffer.assign ((size_t) blockSize, 0.0f);

            // This is checked after every port is classified, so a plug-in with another audio
            // layout is refused only after its ports are connected.
            if (audioInputs.size() != 2 || audioOutputs.size() != 2)
                throw std::runtime_error ("expected two audio inputs and two audio outputs");
        }

        // A port may carry several lv2:designation values; this tests whether the given one is
        // among them.
        bool isDesignated (const LilvPort* port, const LilvNode* designation) const
        {
            Node designationPredicate { lilv_new_uri (world, LV2_CORE__designation) };
            Nodes values { lilv_port_get_value (plugin, port, designationPredicate) };
            return values.nodes != nullptr && lilv_nodes_contains (values.nodes, designation);
        }

        // The control input gets a sequence holding one patch:Set per queued change, all at frame 0.
        void writeEvents()
        {
            // The forge restarts at the start of eventInput on every call, giving 2048 * 8 = 16384
            // bytes per block.
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (eventInput.data()),
                                       eventInput.size() * sizeof (eventInput[0]));
            LV2_Atom_Forge_Frame sequence;
            // Unit 0 means frame times, so each event's time counts samples.
            lv2_atom_forge_sequence_head (&forge, &sequence, 0);

            for (const auto& change : pending)
            {
                LV2_Atom_Forge_Frame object;
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_object (&forge, &object, 0, patchSet);
                lv2_atom_forge_key (&forge, patchProperty);
                lv2_atom_forge_urid (&forge, change.property);
                lv2_atom_forge_key (&forge, patchValue);
                lv2_atom_forge_float (&forge, change.value);
                lv2_atom_forge_pop (&forge, &object);
            }

            lv2_atom_forge_pop (&forge, &sequence);
            // Clearing the queue sends each change only once; a later process() with no new
            // changes sends an empty sequence.
            pending.clear();
        }

        // One queued patch:Set: a parameter's URID and its new value.
        struct Change
        {
            LV2_URID property;
            float value;
        };

        const LilvPlugin* plugin;
        LilvWorld* world;
        const int blockSize;
        UridMap& uridMap;
        ::LilvInstance* instance = nullptr;

        LV2_URID_Map mapFeatureData {};
        LV2_URID_Unmap unmapFeatureData {};
        // These are the int32 values the block-length options point to; maxBlockLength is set in
        // the constructor.
        int32_t maxBlockLength = 0, minBlockLength = 1;
        LV2_Options_Option options[3] {};
        LV2_Feature mapFeature {}, unmapFeature {}, optionsFeature {}, boundedFeature {};
        // Null-terminated, and it holds addresses of this object's own members.
        const LV2_Feature* features[5] { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

        LV2_URID patchSet = 0, patchProperty = 0, patchValue = 0, atomChunk = 0;
        LV2_Atom_Forge forge {};
        std::vector<Change> pending;

        // 64-bit elements keep the atom buffers aligned as LV2 requires.
        std::vector<uint64_t> eventInput = std::vector<uint64_t> (2048), eventOutput = std::vector<uint64_t> (4096);
        std::vector<float> controlValues;
        // -1 means the plug-in has no port with that designation.
        int enabledPort = -1, latencyPort = -1;
        std::vector<uint32_t> audioInputs, audioOutputs;
        std::vector<float> inputBuffers[2];
    };
} // namespace

std::unique_ptr<Instance> Host::instantiate (double sampleRate, int blockSize) const
{
    // The instance borrows the Host's world, plug-in and URID table rather than copying them.
    return std::make_unique<RunningPlugin> (world->plugin, world->world, world->urids, sampleRate, blockSize);
}
} // namespace lv2host
