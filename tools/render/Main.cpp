// morsello-render: The Morsello's sound on audio files, without a host. The settings go through
// the plug-in's own parameters (a processor that is never run stands in for the host's view of
// them, so every value is snapped and stored as the plug-in stores it); the audio goes through
// the engine alone, on worker threads without the framework's message loop. See --help.

#include "AudioFiles.h"
#include "Demo.h"
#include "EngineRender.h"
#include "RenderSettings.h"
#include "WorkerPool.h"
#include "processor/programs/FactoryRecipes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <thread>
#include <type_traits>
#include <unistd.h>

namespace morsello
{
namespace
{
// The help text around the option list that CLI11 makes from the options themselves.
const char* const usageText = R"(usage:
  morsello-render [options] INPUT -o OUTPUT.wav
  morsello-render [options] INPUT... -o FOLDER
  morsello-render --demo FOLDER [--demo-seconds S] [--block-size N] [--no-tail] [--float] [--quiet]
  morsello-render --list | --help | --version

Renders audio files through The Morsello exactly as the plug-in sounds in a host that runs it
with the same block size. Inputs are WAV, AIFF or FLAC, mono or stereo, at any sample rate;
each output is a WAV file with the input's channels and rate.
)";

// Shown by CLI11 after the option list, through app.footer in parseCommandLine; the codes listed
// match the Exit values of RenderSettings.h, which main returns.
const char* const footerText = R"(Several inputs are rendered side by side, one per processor core. A progress bar is shown on
a terminal when a render takes more than a moment. An output is written under a temporary name
beside it and moved into place only when complete: a failed render never leaves a partial file.

Exit codes:
  0  every output was written
  1  an unexpected failure
  2  a bad command line: unknown option, recipe or parameter; a value outside its range; a
     malformed --change or number; an output path equal to an input; two inputs with one output name
  3  an input cannot be used: missing, unreadable, not WAV/AIFF/FLAC, more than two channels;
     or a recipe file that is missing or not a recipe
  4  an output cannot be written)";

// The usage lines and the description above the options, instead of CLI11's one usage line.
class HelpFormatter : public CLI::Formatter
{
public:
    std::string make_description (const CLI::App*) const override { return usageText; }
    // An empty usage string removes CLI11's own one-line usage, so the help starts with usageText
    // as the description.
    std::string make_usage (const CLI::App*, std::string) const override { return {}; }
};

// What parseCommandLine hands to main: the paths as typed, which are resolved against the working
// folder later, and a plan whose settings and changes have already been taken from the
// SettingsHolder.
struct Options
{
    // Holds the INPUT words and also every word CLI11 left over that does not look like an option.
    juce::StringArray inputs;
    juce::String output, demoFolder;
    RenderPlan plan;
    SampleFormat format = SampleFormat::pcm24;
    // Read only by runDemo.
    double demoSeconds = Demo::defaultSeconds;
    // With list set, parseCommandLine neither checks nor applies the settings, and main prints the
    // list before anything else.
    bool quiet = false, list = false;
};

// The settings options' texts, applied to the holder once the whole line is read, in their fixed
// order, whatever their order on the line.
struct SettingsTexts
{
    // Empty means not given; applySettings skips an empty text.
    std::string recipe, recipeFile;
    // Each keeps every occurrence in the order given, since their options take all values instead
    // of the last.
    std::vector<std::string> sets, changes;
};

// Adds the settings options; returns them, for the options they exclude.
std::vector<CLI::Option*> addSettingsOptions (CLI::App& app, SettingsTexts& texts)
{
    // Each option's text in the help is its value's form alone (CLI11 would add "Excludes: --demo").
    const auto group = "Settings, applied in this order (a fresh plug-in's settings, recipe 0, are the start)";
    // allow_extra_args(false) makes each --set or --change take one word, so the words after it
    // are read as inputs; TakeAll overrides the TakeLast default that parseCommandLine sets before
    // these options are added.
    const auto repeatable = [] (CLI::Option* option)
    { return option->allow_extra_args (false)->multi_option_policy (CLI::MultiOptionPolicy::TakeAll); };

    // The four settings options, which parseCommandLine makes exclude --demo.
    return {
        app.add_option ("--recipe", texts.recipe, "a factory recipe, by name (\"jam tomorrow\") or number 0..15")
            ->option_text ("NAME|INDEX")
            ->group (group),
        app.add_option ("--recipe-file", texts.recipeFile, "a recipe file saved by the plug-in (.morsellopreset)")
            ->option_text ("FILE")
            ->group (group),
        repeatable (app.add_option ("--set", texts.sets, "one parameter (repeatable): a plain value as the host shows it\n"
                                                         "(fill2=0.7, output=-3 or output=-3dB), a choice by name or index\n"
                                                         "(breadType=drive, breadType=1)"))
            ->option_text ("NAME=VALUE ...")
            ->group (group),
        repeatable (app.add_option ("--change", texts.changes, "from T seconds into the render on, NAME takes VALUE (repeatable);\n"
                                                               "the change applies from the sample nearest T, which starts a block\n"
                                                               "of its own, so a jump and its crossfade can be heard"))
            ->option_text ("T:NAME=VALUE ...")
            ->group (group),
    };
}

// noTail and asFloat are set by CLI11 during parsing and read only after it, so the caller's
// variables must outlive app.parse.
void addRenderingOptions (CLI::App& app, Options& options, bool& noTail, bool& asFloat)
{
    const auto group = "Rendering";
    // The path is kept as UTF-8 text turned into a juce::String at parse time, so names outside
    // ASCII survive.
    app.add_option_function<std::string> ("-o,--output", [&options] (const std::string& path)
                                          { options.output = juce::String::fromUTF8 (path.c_str()); },
                                          "the output file; with several inputs, an existing folder or a\n"
                                                   "path ending in \"/\", a folder (made if missing) in which each\n"
                                                   "input's render is named after it (NAME.wav)")
        ->type_name ("PATH")
        ->group (group);
    // A value outside 1..65536, such as 0, is refused by CLI11 as a ParseError, which main turns
    // into exit code 2.
    app.add_option ("--block-size", options.plan.blockSize, "samples per block, 1..65536 (default 512)")
        ->option_text ("N")
        ->check (CLI::Range (1, 65536))
        ->group (group);
    // applySettings turns this into a tail of 0 s; otherwise the tail is the processor's own tail
    // length.
    app.add_flag ("--no-tail", noTail, "end with the input; by default 4 s of silence are rendered after\n"
                                       "it, for echoes and reverbs to ring out")
        ->group (group);
    // Read after parsing to choose SampleFormat::float32 over pcm24.
    app.add_flag ("--float", asFloat, "write 32-bit float samples (default: 24-bit PCM)")->group (group);
    // The name is turned into the enum's number, which CLI11 stores in the plan.
    app.add_option ("--quality", options.plan.quality, "standard (default: the sound every recipe was voiced with) or high\n"
                                                       "(the drive, fold, ring mod and toast oversampled against aliasing;\n"
                                                       "its latency is compensated, so the output lines up with the input)")
        ->type_name ("standard|high")
        ->transform (CLI::Validator ([] (std::string& text) -> std::string
                                     {
                                         // The match is case-sensitive, so "High" is refused; a
                                         // non-empty returned string is CLI11's validation error
                                         // and ends in exit code 2.
                                         if (text != "standard" && text != "high")
                                             return "must be standard or high, not '" + text + "'";

                                         // The word is rewritten in place: "high" becomes the
                                         // decimal text of (int) Quality::high, which CLI11 then
                                         // converts into plan.quality.
                                         text = std::to_string ((int) (text == "high" ? Quality::high : Quality::standard));
                                         return {};
                                     },
                                     ""))
        ->group (group);
    app.add_flag ("--quiet", options.quiet, "print nothing but errors")->group (group);
}

// Adds the other options; returns --demo.
CLI::Option* addOtherOptions (CLI::App& app, Options& options)
{
    const auto group = "Other";
    // --list prints and returns before any input or --demo is looked at.
    app.add_flag ("--list", options.list, "the factory recipes and every parameter with its range, choices and default")
        ->group (group);
    // A non-empty demoFolder is what main tests to run the demo instead of rendering files.
    auto* demo = app.add_option_function<std::string> ("--demo", [&options] (const std::string& folder)
                                                       { options.demoFolder = juce::String::fromUTF8 (folder.c_str()); },
                                                       "synthesise a test phrase (plucked notes, a chord, a drum-like hit,\n"
                                                               "a voice-like vowel sweep), render it through all sixteen recipes\n"
                                                               "into FOLDER (phrase.wav, NN-recipe-name.wav) and draw overview.png:\n"
                                                               "a row per recipe with its output's waveform above the input's and\n"
                                                               "its spectrogram (not with --recipe, --recipe-file, --set or\n"
                                                               "--change, which do not apply to the demo)")
                     ->option_text ("FOLDER")
                     ->group (group);
    // Checked by CLI11 like --block-size: 0.4 or 61 ends in exit code 2.
    app.add_option ("--demo-seconds", options.demoSeconds, "the phrase's length for --demo, 0.5..60 (default 6)")
        ->option_text ("S")
        ->check (CLI::Range (0.5, 60.0))
        ->group (group);
    // CLI11 throws CLI::CallForHelp here, which parseCommandLine prints and rethrows and main
    // catches as CLI::Success, returning 0.
    app.set_help_flag ("-h,--help", "this text")->group (group);
    // CLI11 throws CLI::CallForVersion carrying this text, printed in parseCommandLine.
    app.set_version_flag ("--version", std::string ("morsello-render ") + MORSELLO_VERSION, "the version of morsello-render")
        ->group (group);
    // Returned so that each settings option can be made to exclude it.
    return demo;
}

// Applies the settings options to the holder and takes the plan's settings from it.
void applySettings (const SettingsTexts& texts, bool noTail, SettingsHolder& holder, RenderPlan& plan)
{
    const auto fromUtf8 = [] (const std::string& text)
    { return juce::String::fromUTF8 (text.c_str()); };

    // Fixed order: recipe, recipe file, --set, then --change, so a --set written before --recipe
    // on the line still lands on top of the recipe.
    if (! texts.recipe.empty())
        holder.applyRecipe (fromUtf8 (texts.recipe));

    if (! texts.recipeFile.empty())
        holder.loadRecipeFile (fromUtf8 (texts.recipeFile));

    for (const auto& assignment : texts.sets)
        holder.set (fromUtf8 (assignment), "--set");

    // Taken before timeline, which applies every change to the same holder; read after it, the
    // start would already carry the last change.
    plan.settings = holder.settings();
    // The tail comes from the processor after recipe and --set values are applied, so it follows
    // the chosen settings.
    plan.tailSeconds = noTail ? 0.0 : holder.tailSeconds();

    std::vector<juce::String> changes;

    for (const auto& change : texts.changes)
        changes.push_back (fromUtf8 (change));

    // Each TimedChange holds the full settings from its time on, and a malformed change fails
    // here, before any input is opened.
    plan.changes = holder.timeline (changes);
}

// Reads the command line (CLI::ParseError for what CLI11 itself refuses) and applies the settings.
Options parseCommandLine (int argc, char** argv, SettingsHolder& holder)
{
    Options options;
    SettingsTexts texts;
    std::vector<std::string> inputs;
    // Filled by their flags during parsing and turned into the plan and format afterwards.
    auto noTail = false, asFloat = false;

    CLI::App app { "", "morsello-render" };
    app.formatter (std::make_shared<HelpFormatter>());
    app.get_formatter()->column_width (28);
    app.footer (footerText);
    // Unknown options are reported below in the tool's own words. An option given twice takes
    // its last value; --set and --change keep every one.
    app.allow_extras();
    // option_defaults affects only options added after it, so it must come before the add calls
    // below.
    app.option_defaults()->multi_option_policy (CLI::MultiOptionPolicy::TakeLast);

    const auto settingsOptions = addSettingsOptions (app, texts);
    addRenderingOptions (app, options, noTail, asFloat);
    auto* demo = addOtherOptions (app, options);

    // Giving --demo together with any of them raises CLI11's ExcludesError, a ParseError, and exit
    // code 2.
    for (auto* setting : settingsOptions)
        setting->excludes (demo);

    // The empty group hides INPUT from the option list; usageText shows it instead.
    app.add_option ("INPUT", inputs, "WAV, AIFF or FLAC files to render")
        ->multi_option_policy (CLI::MultiOptionPolicy::TakeAll)
        ->group ("");

    try
    {
        app.parse (argc, argv);
    }
    catch (const CLI::CallForHelp&)
    {
        std::cout << app.help();
        // Rethrown so main returns 0 without going on to render.
        throw;
    }
    catch (const CLI::CallForVersion& version)
    {
        std::cout << version.what() << "\n";
        throw;
    }

    // Because of allow_extras, every word CLI11 did not match ends up here: "-x" or "--gain" is
    // refused with exit code 2, while a lone "-" is one character long and becomes an input.
    for (const auto& extra : app.remaining())
        if (extra.size() > 1 && extra[0] == '-')
            fail (badCommandLine, "unknown option " + juce::String::fromUTF8 (extra.c_str()) + " (see --help)");
        else
            inputs.push_back (extra);

    for (const auto& input : inputs)
        options.inputs.add (juce::String::fromUTF8 (input.c_str()));

    // Both the file renders and the demo write in this format.
    options.format = asFloat ? SampleFormat::float32 : SampleFormat::pcm24;

    // With --list the settings texts are not applied, so a wrong --set beside --list does not
    // fail.
    if (! options.list)
        applySettings (texts, noTail, holder, options.plan);

    return options;
}

void printList (SettingsHolder& holder)
{
    std::cout << "Factory recipes (--recipe NAME or INDEX):\n";

    // Indices are padded to two characters, so " 3" and "12" line up under each other.
    for (int index = 0; index < kNumFactoryRecipes; ++index)
        std::cout << "  " << juce::String (index).paddedLeft (' ', 2) << "  " << kFactoryRecipes[(size_t) index].name << "\n";

    std::cout << "\nParameters (--set NAME=VALUE):\n";

    for (const auto* id : kParameterIds)
    {
        auto* parameter = holder.parameters().getParameter (id);
        const auto& range = parameter->getNormalisableRange();
        // JUCE keeps defaults normalised to 0..1; converting back gives the plain value the host
        // shows, which for a choice is its index.
        const auto defaultValue = range.convertFrom0to1 (parameter->getDefaultValue());
        juce::String line = "  " + juce::String (id).paddedRight (' ', 12);

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        {
            juce::StringArray numbered;

            for (int index = 0; index < choice->choices.size(); ++index)
                numbered.add (juce::String (index) + " " + choice->choices[index]);

            // The default plain value of a choice is an index into its choices, cast to int here.
            line << "choice: " << numbered.joinIntoString (", ") << "; default " << choice->choices[(int) defaultValue];
        }
        else
        {
            // A space follows the label only when there is one, so an unlabelled range reads "...
            // to ... in steps of ...".
            line << juce::String (range.start) << " to " << juce::String (range.end) << " " << parameter->getLabel()
                 << (parameter->getLabel().isEmpty() ? "" : " ") << "in steps of " << juce::String (range.interval)
                 << "; default " << juce::String (defaultValue);
        }

        std::cout << line << "\n";
    }
}

// The length is the rendered length in samples: 441000 samples at 44100 Hz print as "10.00 s", and
// the rate prints with no decimals.
juce::String describe (const juce::File& file, juce::int64 length, int channels, double rate)
{
    return file.getFullPathName() + ": " + juce::String (channels) + " ch, " + juce::String (rate, 0) + " Hz, "
           + juce::String ((double) length / rate, 2) + " s";
}

// One input's render: where it comes from and goes, and what happened.
struct Job
{
    juce::File input, output;
    // Opened by openInputs before any render and used afterwards only by the worker that renders
    // this job.
    std::unique_ptr<juce::AudioFormatReader> reader;
    // error is written by writeWavAtomically or render; summary is set only for a written output.
    juce::String error, summary;
    // Stays rendered unless render records a failure.
    Exit code = rendered;
};

// Each input with its output: the output file itself, or a file named after the input in the
// output folder. Fails before anything is opened when an output would overwrite an input or
// another output.
std::vector<Job> plannedJobs (const Options& options)
{
    if (options.inputs.isEmpty())
        fail (badCommandLine, "no input file (see --help)");

    if (options.output.isEmpty())
        fail (badCommandLine, "no output given: -o OUTPUT.wav, or -o FOLDER for several inputs");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto outputPath = cwd.getChildFile (options.output);
    // Several inputs, an existing folder, or a trailing '/' mean a folder: one input with -o out/
    // gives out/NAME.wav, and two inputs with -o mix.wav give mix.wav/NAME.wav.
    const auto intoFolder = options.inputs.size() > 1 || outputPath.isDirectory() || options.output.endsWithChar ('/');

    // The folder case cannot reuse an existing file's path.
    if (intoFolder && outputPath.existsAsFile())
        fail (badCommandLine, "the output " + outputPath.getFullPathName() + " is a file; several inputs need a folder");

    std::vector<Job> jobs ((size_t) options.inputs.size());

    for (size_t i = 0; i < jobs.size(); ++i)
    {
        auto& job = jobs[i];
        job.input = cwd.getChildFile (options.inputs[(int) i]);
        // Only the input's name without extension is kept, so take.aif becomes take.wav;
        // a/take.wav and b/take.flac both map to the same output and are refused below.
        job.output = intoFolder ? outputPath.getChildFile (job.input.getFileNameWithoutExtension() + ".wav") : outputPath;
    }

    // Every output is compared with every input, its own included, so -o given as the single
    // input's path fails; outputs are compared only with other jobs' outputs.
    for (const auto& job : jobs)
        for (const auto& other : jobs)
        {
            if (job.output == other.input)
                fail (badCommandLine, "the output " + job.output.getFullPathName() + " is an input; choose another output");

            if (&other != &job && other.output == job.output)
                fail (badCommandLine, "two inputs would be rendered to " + job.output.getFullPathName());
        }

    return jobs;
}

// Opens every input before anything is rendered, and checks that every change falls within
// each render. Returns the samples of all renders together.
juce::int64 openInputs (std::vector<Job>& jobs, const RenderPlan& plan)
{
    juce::int64 totalSamples = 0;

    for (auto& job : jobs)
    {
        juce::String error;
        // openInput leaves error set when it returns null, and the first unusable input stops the
        // run with exit code 3 before any render.
        job.reader = openInput (job.input, error);

        if (job.reader == nullptr)
            fail (badInput, error);

        const auto length = renderLength (job.reader->lengthInSamples, job.reader->sampleRate, plan);

        // A change must start strictly before the render's last sample ends: one falling exactly
        // at the end of input plus tail is refused.
        for (const auto& change : plan.changes)
            if (changeSample (change.seconds, job.reader->sampleRate) >= length)
                fail (badCommandLine, "the change at " + juce::String (change.seconds) + " s falls after the end of the render of "
                                          + job.input.getFileName() + " (" + juce::String ((double) length / job.reader->sampleRate, 3) + " s)");

        // The sum is the progress bar's total, which the workers count up through done.
        totalSamples += length;
    }

    return totalSamples;
}

// Renders one input into its output, written whole or not at all; the job records the outcome.
void render (Job& job, const Options& options, std::atomic<juce::int64>& done)
{
    auto& reader = *job.reader;
    const auto channels = (int) reader.numChannels;
    const auto length = renderLength (reader.lengthInSamples, reader.sampleRate, options.plan);

    // Reading stops with a failure flag: past its end a reader gives silence, the tail.
    auto readOk = true;
    // The output goes under a temporary name and is moved into place only when the callback
    // returns true, and its message goes into job.error.
    const auto written = writeWavAtomically (
        job.output, reader.sampleRate, channels, options.format, [&] (juce::AudioFormatWriter& writer)
        { return renderThroughEngine (
              reader.sampleRate, channels, length, options.plan,
              [&] (juce::AudioBuffer<float>& block, juce::int64 start)
              { readOk = reader.read (&block, 0, block.getNumSamples(), start, true, true) && readOk; },
              [&] (const juce::AudioBuffer<float>& block)
              { return readOk && writer.writeFromAudioSampleBuffer (block, 0, block.getNumSamples()); },
              &done); },
        job.error);

    // Tested first: a failed read also makes writing fail, and the reading message with exit code
    // 3 replaces whatever the writer reported.
    if (! readOk)
    {
        job.code = badInput;
        job.error = "reading " + job.input.getFullPathName() + " failed";
    }
    else if (! written)
    {
        // job.error already holds writeWavAtomically's message.
        job.code = cannotWrite;
    }
    else
    {
        job.summary = describe (job.output, length, channels, reader.sampleRate);
    }
}

int renderFiles (const Options& options)
{
    // Path conflicts are reported before any input is opened.
    auto jobs = plannedJobs (options);
    std::atomic<juce::int64> done { 0 };
    // openInputs runs before the bar exists, so an unusable input or a change beyond a render
    // fails without a bar on screen.
    ProgressBar progress (! options.quiet, openInputs (jobs, options.plan));

    // Each index renders only its own job, so the workers share nothing but the done counter.
    runOnAllCores (
        (int) jobs.size(), [&] (int index)
        { render (jobs[(size_t) index], options, done); },
        progress, done);

    // Printed once the progress bar is gone, in the order of the inputs.
    auto code = rendered;

    for (const auto& job : jobs)
        if (job.code == rendered && ! options.quiet)
            std::cout << job.summary << "\n";

    for (const auto& job : jobs)
        if (job.code != rendered)
        {
            std::cerr << "morsello-render: error: " << job.error << "\n";
            // Every error is printed, but the first failed job in input order sets the exit code:
            // a badInput job before a cannotWrite job gives 3.
            code = code == rendered ? job.code : code;
        }

    return code;
}

int runDemo (const Options& options)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (options.demoFolder);
    const auto started = std::chrono::steady_clock::now();
    // The phrase is made once and shared, read-only, by all renders.
    const auto phrase = Demo::makePhrase (options.demoSeconds);
    juce::String error;

    // Used on this thread for the phrase and on the workers for the renders; each caller passes
    // its own message string.
    auto writeBuffer = [&] (const juce::AudioBuffer<float>& audio, const juce::File& file, juce::String& message)
    {
        return writeWavAtomically (
            file, Demo::sampleRate, audio.getNumChannels(), options.format, [&] (juce::AudioFormatWriter& writer)
            { return writer.writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()); },
            message);
    };

    // A folder that cannot take the phrase stops the demo before any render.
    if (! writeBuffer (phrase, folder.getChildFile ("phrase.wav"), error))
        fail (cannotWrite, error);

    std::vector<juce::AudioBuffer<float>> renders ((size_t) kNumFactoryRecipes);
    std::vector<juce::String> errors ((size_t) kNumFactoryRecipes);
    std::atomic<juce::int64> done { 0 };
    // Every recipe renders the same phrase with the same plan, so the total is one render's length
    // times kNumFactoryRecipes.
    ProgressBar progress (! options.quiet, renderLength (phrase.getNumSamples(), Demo::sampleRate, options.plan) * kNumFactoryRecipes);

    // Every recipe's settings as the plug-in's parameters hold them, read on this thread.
    std::vector<RenderPlan> plans ((size_t) kNumFactoryRecipes, options.plan);
    // A holder of its own, separate from the one main used for parsing; the workers receive only
    // the plain plan copies made from it.
    SettingsHolder holder;

    for (int index = 0; index < kNumFactoryRecipes; ++index)
    {
        // The index is passed as text and goes through recipeIndex's digit path, so "0".."15" pick
        // recipes by number; each recipe is applied on top of the holder's previous state.
        holder.applyRecipe (juce::String (index));
        plans[(size_t) index].settings = holder.settings();
        // No recipe render carries timed changes.
        plans[(size_t) index].changes.clear();
    }

    runOnAllCores (
        kNumFactoryRecipes, [&] (int index)
        {
            // The buffers are kept for the overview picture; each index writes only its own slot
            // of renders and errors.
            renders[(size_t) index] = renderBuffer (phrase, Demo::sampleRate, plans[(size_t) index], &done);
            // A failed write is stored, not thrown, and raised on this thread after every render
            // has finished.
            writeBuffer (renders[(size_t) index], folder.getChildFile (Demo::renderFileName (index)), errors[(size_t) index]); },
        progress, done);

    // The first failure in recipe order ends the demo with exit code 4.
    for (const auto& message : errors)
        if (message.isNotEmpty())
            fail (cannotWrite, message);

    // The input row is padded to the render's length by the waveform drawing itself.
    std::vector<Demo::Row> rows;

    for (int index = 0; index < kNumFactoryRecipes; ++index)
        rows.push_back ({ kFactoryRecipes[(size_t) index].name, &phrase, &renders[(size_t) index] });

    const auto picture = folder.getChildFile ("overview.png");
    // The hidden temporary file is written beside overview.png, so an incomplete picture never
    // takes its name.
    juce::TemporaryFile temporary (picture, juce::TemporaryFile::useHiddenFile);
    {
        // The stream lives in this block so it is closed before the temporary file is moved over
        // the target.
        juce::FileOutputStream stream (temporary.getFile());
        juce::PNGImageFormat png;

        // Each of opening, encoding and the stream's final status can fail, and all three end with
        // exit code 4.
        if (! stream.openedOk() || ! png.writeImageToStream (Demo::drawOverview (rows, Demo::sampleRate), stream) || ! stream.getStatus().wasOk())
            fail (cannotWrite, "cannot write " + picture.getFullPathName());
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        fail (cannotWrite, "cannot write " + picture.getFullPathName());

    if (! options.quiet)
    {
        // Timed from before the phrase was made, so the figure covers synthesis, renders, writes
        // and the picture.
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        std::cout << "demo: the phrase (phrase.wav) through " << kNumFactoryRecipes << " recipes in "
                  << folder.getFullPathName() << ", picture " << picture.getFullPathName() << " ("
                  << juce::String (seconds, 1) << " s)\n";
    }

    return rendered;
}
} // namespace
} // namespace morsello

using namespace morsello;

int main (int argc, char** argv)
{
    // The parameters' tree needs the framework's message manager to exist; its loop never runs.
    const juce::ScopedJuceInitialiser_GUI framework;

    try
    {
        // No arguments at all is a command-line error with exit code 2, not the help text.
        if (argc <= 1)
            fail (badCommandLine, "nothing to do (see --help)");

        // Created before parsing because parseCommandLine applies the settings into it; printList
        // reads the parameters from it.
        SettingsHolder holder;
        const auto options = parseCommandLine (argc, argv, holder);

        // --list takes precedence over --demo and over any inputs.
        if (options.list)
        {
            printList (holder);
            return rendered;
        }

        if (options.demoFolder.isNotEmpty())
            return runDemo (options);

        return renderFiles (options);
    }
    catch (const CLI::Success&)
    {
        // --help or --version, whose text is printed.
        return rendered;
    }
    catch (const CLI::ParseError& error)
    {
        std::cerr << "morsello-render: error: " << error.what() << "\n";
        // CLI11's own refusals, such as a value out of range or --demo with --set, end with exit
        // code 2.
        return badCommandLine;
    }
    catch (const Failure& failure)
    {
        std::cerr << "morsello-render: error: " << failure.message << "\n";
        // The code chosen where fail was called: 2, 3 or 4.
        return failure.code;
    }
    catch (const std::exception& exception)
    {
        std::cerr << "morsello-render: error: " << exception.what() << "\n";
        // Anything else, such as a failure from the framework or the library, ends with exit code
        // 1.
        return failed;
    }
}
