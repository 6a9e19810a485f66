/*
 * Tests RecipeFile's save and load against real files in a temporary folder that is new for each
 * test. The fixture's `show` copies a Result's name into `shownName` only when the Result
 * succeeded, which mirrors the name the editor displays. Saves are checked on the exact bytes
 * written, on the name they store and show, and on which files remain in the folder afterwards.
 * Loads are checked through `parameterValues`, the state tree's extra properties and children, and
 * the current program. Failed, cancelled and refused operations must leave the processor, its
 * tree, the folder and `shownName` as they were.
 */
#include "recipes/RecipeFile.h"
#include "editor/RecipeDialogs.h"
#include "processor/PluginProcessor.h"
#include "support/ParameterValues.h"

#include <gtest/gtest.h>

#include <vector>

using namespace morsello;

namespace
{
// A folder of its own per test, removed afterwards.
class RecipeFileTest : public ::testing::Test
{
protected:
    // getNonexistentChildFile picks a name under the system temp folder that does not exist yet,
    // so a test never starts with files left over from an earlier run. The assertion stops the
    // test before any case writes into a folder that could not be made.
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("morsello-recipe-files", {}, false);
        ASSERT_TRUE (folder.createDirectory().wasOk());
    }

    void TearDown() override
    {
        // Removes everything the test wrote, including files left behind by a failing save.
        folder.deleteRecursively();
    }

    // Every parameter away from a fresh instance's value, `output` included.
    static void setDistinctState (MorselloAudioProcessor& processor)
    {
        // The choice parameters get indices that differ from a fresh instance, and the loop below
        // gives each knob a value of its own: index i gets 0.9 - 0.013 * i, so index 5 gets 0.835.
        // A load that dropped or swapped two parameters would therefore show up as a mismatch.
        processor.setParameterValue ("breadType", 7.0f);
        processor.setParameterValue ("breadMode", 2.0f);
        processor.setParameterValue ("fillingType", 5.0f);

        for (int index = firstKnobIndex; index <= lastKnobIndex; ++index)
            processor.setParameterValue (kParameterIds[(size_t) index], 0.9f - 0.013f * (float) index);

        // The output is set on its own because its range is in decibels (the render tool lists -18
        // to 6 dB), not 0..1 like the knobs.
        processor.setParameterValue ("output", -7.3f);
    }

    // The name shown after the last save or load that was done, as the editor shows it.
    bool show (const RecipeFile::Result& result)
    {
        // Failed and cancelled results must leave the previously shown name in place. The boolean
        // is returned so that calls can sit directly inside ASSERT_TRUE or EXPECT_FALSE.
        if (result.succeeded())
            shownName = result.name;

        return result.succeeded();
    }

    juce::File folder;
    // Starting from a known text lets each test detect whether an operation that should not
    // succeed changed the shown name anyway.
    juce::String shownName { "before" };
};

// Each chosen file is compared with the file that withRecipeExtension returns. An existing
// .morsellopreset suffix is kept in any letter case, any other last suffix is replaced, and a name
// without a dot gets the suffix appended. For example, "take.2.wav" loses only ".wav", and
// "trailing." has its empty suffix replaced.
TEST_F (RecipeFileTest, ExtensionIsAppendedReplacedOrKept)
{
    struct Case
    {
        const char* chosen;
        const char* expected;
    };

    const Case cases[] {
        { "my morsello", "my morsello.morsellopreset" },
        { "my morsello.morsellopreset", "my morsello.morsellopreset" },
        { "LOUD.MORSELLOPRESET", "LOUD.MORSELLOPRESET" },
        { "mixed.MorselloPreset", "mixed.MorselloPreset" },
        { "take.txt", "take.morsellopreset" },
        { "take.2.wav", "take.2.morsellopreset" },
        { "trailing.", "trailing.morsellopreset" },
        { "almostmorsellopreset", "almostmorsellopreset.morsellopreset" },
        { "v1.2/plain", "v1.2/plain.morsellopreset" }, // a dot in the folder is not the name's
    };

    for (const auto& c : cases)
        EXPECT_EQ (RecipeFile::withRecipeExtension (folder.getChildFile (c.chosen)).getFullPathName(),
                   folder.getChildFile (c.expected).getFullPathName())
            << c.chosen;

    // A default juce::File, which is what a dismissed chooser gives, stays default rather than
    // gaining a suffix.
    EXPECT_EQ (RecipeFile::withRecipeExtension ({}), juce::File());
}

TEST_F (RecipeFileTest, SavedFileHasTheExactLayoutWithCrLfLineEnds)
{
    MorselloAudioProcessor processor;

    // Values whose text is short and exact, so the expected bytes can be written out in full.
    processor.setParameterValue ("breadType", 3.0f);
    processor.setParameterValue ("breadMode", 1.0f);
    processor.setParameterValue ("fillingType", 8.0f);

    // Every knob is set to 0.5 so that it prints as the short text "0.5". The lines below then
    // move three of them to 0.25, 1.0 and 0.0 to cover other spellings.
    for (int index = firstKnobIndex; index <= lastKnobIndex; ++index)
        processor.setParameterValue (kParameterIds[(size_t) index], 0.5f);

    processor.setParameterValue ("left2", 0.25f);
    processor.setParameterValue ("fill4", 1.0f);
    processor.setParameterValue ("bite", 0.0f);
    processor.setParameterValue ("output", -6.0f);

    // The chosen name lacks the suffix, so the save must land under the suffixed name that is read
    // below.
    ASSERT_TRUE (show (RecipeFile::save (processor, folder.getChildFile ("my morsello"))));

    const auto written = folder.getChildFile ("my morsello.morsellopreset");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (written.loadFileAsData (bytes));

    // The expected text has the PARAM children in alphabetical id order, presetName on the root,
    // two-space indents, CRLF after every line and one blank line after the declaration. Whole
    // numbers are written with ".0", for example 1.0f as "1.0".
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<MORSELLO_STATE presetName=\"my morsello\">\r\n"
        "  <PARAM id=\"bite\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"breadMode\" value=\"1.0\"/>\r\n"
        "  <PARAM id=\"breadType\" value=\"3.0\"/>\r\n"
        "  <PARAM id=\"fill1\" value=\"0.5\"/>\r\n"
        "  <PARAM id=\"fill2\" value=\"0.5\"/>\r\n"
        "  <PARAM id=\"fill3\" value=\"0.5\"/>\r\n"
        "  <PARAM id=\"fill4\" value=\"1.0\"/>\r\n"
        "  <PARAM id=\"fillingType\" value=\"8.0\"/>\r\n"
        "  <PARAM id=\"left1\" value=\"0.5\"/>\r\n"
        "  <PARAM id=\"left2\" value=\"0.25\"/>\r\n"
        "  <PARAM id=\"left3\" value=\"0.5\"/>\r\n"
        "  <PARAM id=\"output\" value=\"-6.0\"/>\r\n"
        "  <PARAM id=\"right1\" value=\"0.5\"/>\r\n"
        "  <PARAM id=\"right2\" value=\"0.5\"/>\r\n"
        "  <PARAM id=\"right3\" value=\"0.5\"/>\r\n"
        "  <PARAM id=\"toast\" value=\"0.5\"/>\r\n"
        "</MORSELLO_STATE>\r\n";

    // The raw file contents are compared, so any extra character or a line that ends in LF alone
    // fails the test.
    EXPECT_EQ (bytes.toString().toStdString(), expected);

    // The name goes on the saved copy only; the live tree stays without it.
    EXPECT_FALSE (processor.getParameterTree().state.hasProperty ("presetName"));
    // The shown name is the file name with its suffix removed.
    EXPECT_EQ (shownName, "my morsello");

    // Written through a temporary file that is gone once the target is in place.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

// A chosen name with a foreign suffix is redirected to the .morsellopreset name, which replaces
// the file already there.
TEST_F (RecipeFileTest, SaveReplacesAnExistingFileAndShowsTheFixedName)
{
    MorselloAudioProcessor processor;
    const auto target = folder.getChildFile ("dinner.morsellopreset");
    // The old content is not XML, so parseXML succeeding below proves that it was overwritten.
    ASSERT_TRUE (target.replaceWithText ("an older recipe"));

    ASSERT_TRUE (show (RecipeFile::save (processor, folder.getChildFile ("dinner.txt"))));

    const auto xml = juce::parseXML (target);
    ASSERT_NE (xml, nullptr);
    // presetName is taken from the final target name, not from the chosen "dinner.txt".
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "dinner");
    // The file name that was chosen is never created itself.
    EXPECT_FALSE (folder.getChildFile ("dinner.txt").exists());
    EXPECT_EQ (shownName, "dinner");
}

TEST_F (RecipeFileTest, FailedSaveReportsTheFailureAndLeavesEverythingAsItWas)
{
    MorselloAudioProcessor processor;

    // We may run as root, so permissions cannot make a folder unwritable. Instead: a "folder"
    // that is a regular file, and a target that is a folder with something in it.
    const auto notAFolder = folder.getChildFile ("notes");
    // A regular file used as the parent folder makes it impossible to create "notes/recipe"
    // beneath it.
    ASSERT_TRUE (notAFolder.replaceWithText ("keep me"));

    const auto folderInTheWay = folder.getChildFile ("taken.morsellopreset");
    // A directory at the exact target path, with a file inside it, cannot be replaced by a file.
    ASSERT_TRUE (folderInTheWay.createDirectory().wasOk());
    ASSERT_TRUE (folderInTheWay.getChildFile ("inside").replaceWithText ("keep me too"));

    // Both impossible targets are tried with the same processor, and each must fail without
    // changing shownName.
    for (const auto& chosen : { notAFolder.getChildFile ("recipe"), folder.getChildFile ("taken") })
    {
        const auto result = RecipeFile::save (processor, chosen);
        EXPECT_EQ (result.outcome, RecipeFile::Result::Outcome::failed) << chosen.getFullPathName();
        // The Result is passed through show only to confirm that a failure leaves shownName alone.
        show (result);

        // What the save dialog then shows.
        const auto message = RecipeDialogs::saveFailedMessage();
        // The dialog built by saveFailedMessage is checked field by field. It has a single OK
        // button whose text goes through TRANS, exactly like the expected value.
        EXPECT_EQ (message.getIconType(), juce::MessageBoxIconType::WarningIcon);
        EXPECT_EQ (message.getTitle(), "Save failed");
        EXPECT_EQ (message.getMessage(), "The recipe could not be saved. Please choose a writable folder.");
        ASSERT_EQ (message.getNumButtons(), 1);
        EXPECT_EQ (message.getButtonText (0), TRANS ("OK"));
        EXPECT_EQ (message.getAssociatedComponent(), nullptr);

        EXPECT_EQ (shownName, "before");
    }

    // Neither of the two obstacles is altered by the failed saves.
    EXPECT_EQ (notAFolder.loadFileAsString(), "keep me");
    EXPECT_EQ (folderInTheWay.getChildFile ("inside").loadFileAsString(), "keep me too");

    // No temporary file is left behind beside the target.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

// A default juce::File is the result of a dismissed chooser. Both calls must report failure
// without touching the processor or the folder.
TEST_F (RecipeFileTest, CancelledDialogsDoNothing)
{
    MorselloAudioProcessor processor;
    const auto before = parameterValues (processor);

    EXPECT_FALSE (show (RecipeFile::save (processor, {})));
    EXPECT_FALSE (show (RecipeFile::load (processor, {})));

    EXPECT_EQ (parameterValues (processor), before);
    EXPECT_EQ (shownName, "before");
    // The folder stays empty, so not even a temporary file was created.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

// The values are saved from one processor and loaded into another, then compared by index with the
// id attached to each check, so a lost or swapped value is reported by name.
TEST_F (RecipeFileTest, RoundTripSetsAllSixteenParametersAndKeepsTheProgram)
{
    MorselloAudioProcessor source;
    setDistinctState (source);
    ASSERT_TRUE (show (RecipeFile::save (source, folder.getChildFile ("late supper"))));

    MorselloAudioProcessor destination;
    // Factory recipe 5 makes the starting values differ and also sets the current program, which
    // the load must keep.
    destination.applyFactoryRecipe (5);
    // This guards the test itself: if the two processors already matched, a load that did nothing
    // would still pass.
    ASSERT_NE (parameterValues (destination), parameterValues (source));

    ASSERT_TRUE (show (RecipeFile::load (destination, folder.getChildFile ("late supper.morsellopreset"))));

    const auto expected = parameterValues (source);
    const auto actual = parameterValues (destination);

    for (size_t i = 0; i < kParameterIds.size(); ++i)
        EXPECT_EQ (actual[i], expected[i]) << kParameterIds[i];

    // Loading a recipe file changes only parameters, so the program chosen beforehand stays at 5.
    EXPECT_EQ (destination.getCurrentProgram(), 5);
    EXPECT_EQ (shownName, "late supper");

    // The name travels with the live tree into the host's chunk and the next file saved,
    // where a save under another name overwrites it.
    EXPECT_EQ (destination.getParameterTree().state.getProperty ("presetName").toString(), "late supper");
    // The presetName now held in the live tree is replaced in the new file by the new save's name.
    ASSERT_TRUE (show (RecipeFile::save (destination, folder.getChildFile ("second helping"))));
    const auto resaved = juce::parseXML (folder.getChildFile ("second helping.morsellopreset"));
    ASSERT_NE (resaved, nullptr);
    EXPECT_EQ (resaved->getStringAttribute ("presetName"), "second helping");
}

// A file as version 1.0.0 saved it (factory recipe 9, then toast, left2, breadType and output
// edited) keeps loading to the same values.
TEST_F (RecipeFileTest, FileFromVersion100LoadsItsValues)
{
    // The fixture recipe file and a host chunk stored beside it must restore identical parameters.
    MorselloAudioProcessor processor;
    ASSERT_TRUE (show (RecipeFile::load (processor, juce::File (MORSELLO_TEST_FIXTURE_DIR "/recipe-1.0.0.morsellopreset"))));

    juce::MemoryBlock chunk;
    ASSERT_TRUE (juce::File (MORSELLO_TEST_FIXTURE_DIR "/host-state-1.0.0.chunk").loadFileAsData (chunk));
    MorselloAudioProcessor fromChunk;
    // The chunk goes through the host's restore path, so this test checks that the file path and
    // the host path agree.
    fromChunk.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (parameterValues (processor), parameterValues (fromChunk));
    // A knob and the decibel output are also checked as raw values, which would catch both restore
    // paths losing the same values.
    EXPECT_FLOAT_EQ (rawValue (processor, "left2"), 0.333f);
    EXPECT_FLOAT_EQ (rawValue (processor, "output"), -4.5f);
    EXPECT_EQ (shownName, "recipe-1.0.0");
}

// The saved file is renamed with an upper-case suffix. The shown name must come from the new file
// name with the suffix stripped in any case, not from the presetName "first name" stored inside
// the file.
TEST_F (RecipeFileTest, LoadShowsTheFilesPresentNameNotTheStoredOne)
{
    MorselloAudioProcessor source;
    setDistinctState (source);
    ASSERT_TRUE (show (RecipeFile::save (source, folder.getChildFile ("first name"))));

    const auto renamed = folder.getChildFile ("new name.MORSELLOPRESET");
    ASSERT_TRUE (folder.getChildFile ("first name.morsellopreset").moveFileTo (renamed));

    MorselloAudioProcessor destination;
    ASSERT_TRUE (show (RecipeFile::load (destination, renamed)));

    EXPECT_EQ (shownName, "new name");
    EXPECT_EQ (parameterValues (destination), parameterValues (source));
}

TEST_F (RecipeFileTest, PartialRecipeSetsItsParametersAndLeavesTheOthers)
{
    MorselloAudioProcessor processor;
    setDistinctState (processor);
    auto expected = parameterValues (processor);

    // toast is set, breadType has no value (so takes its default), an unknown child and the
    // root's attributes stay in the tree.
    const auto file = folder.getChildFile ("pinch.morsellopreset");
    // Only toast carries a value. breadType has an id but no value, sprinkles is not a known
    // parameter, and the root has presetName, extra and program attributes.
    ASSERT_TRUE (file.replaceWithText ("<MORSELLO_STATE presetName=\"old\" extra=\"kept\" program=\"7\">"
                                       "<PARAM id=\"toast\" value=\"0.25\"/>"
                                       "<PARAM id=\"breadType\"/>"
                                       "<PARAM id=\"sprinkles\" value=\"3\"/>"
                                       "</MORSELLO_STATE>"));

    ASSERT_TRUE (show (RecipeFile::load (processor, file)));

    // Only these two entries change, and breadType is expected at 0.0. Every other entry keeps the
    // distinct value it had before the load.
    expected[toIndex (ParameterIndex::toast)] = 0.25f;
    expected[toIndex (ParameterIndex::breadType)] = 0.0f;
    EXPECT_EQ (parameterValues (processor), expected);

    // A program index is host-chunk business: a recipe file neither sets it nor keeps it.
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    const auto state = processor.getParameterTree().copyState();
    // The file's program attribute is dropped from the tree, while the unknown extra attribute and
    // the sprinkles child are kept.
    EXPECT_FALSE (state.hasProperty ("program"));
    EXPECT_EQ (state.getProperty ("extra").toString(), "kept");
    EXPECT_TRUE (state.getChildWithProperty ("id", "sprinkles").isValid());
    // The 17 children are the sixteen parameters plus the unknown sprinkles element.
    EXPECT_EQ (state.getNumChildren(), 17);
    EXPECT_EQ (shownName, "pinch");
}

// A parameter named twice: the first value counts and the saved recipe names it once.
TEST_F (RecipeFileTest, RepeatedParameterLoadsTheFirstValueAndSavesOnce)
{
    MorselloAudioProcessor processor;
    const auto file = folder.getChildFile ("twice.morsellopreset");
    // Only the first fill2 element may count. The second one's value must not replace it.
    ASSERT_TRUE (file.replaceWithText ("<MORSELLO_STATE presetName=\"x\">"
                                       "<PARAM id=\"fill2\" value=\"0.91\"/>"
                                       "<PARAM id=\"fill2\" value=\"0.e100000262260437\"/>"
                                       "</MORSELLO_STATE>"));

    ASSERT_TRUE (show (RecipeFile::load (processor, file)));
    EXPECT_FLOAT_EQ (rawValue (processor, "fill2"), 0.91f);

    const auto saved = folder.getChildFile ("saved.morsellopreset");
    ASSERT_TRUE (show (RecipeFile::save (processor, saved)));
    // indexOf equals lastIndexOf only when "fill2" appears exactly once in the saved text.
    EXPECT_EQ (saved.loadFileAsString().indexOf ("\"fill2\""), saved.loadFileAsString().lastIndexOf ("\"fill2\""));
}

// A file saved by another editor: with a UTF-8 byte-order mark, or as UTF-16.
TEST_F (RecipeFileTest, FileWithAByteOrderMarkLoads)
{
    MorselloAudioProcessor source;
    setDistinctState (source);
    const auto saved = folder.getChildFile ("saved.morsellopreset");
    // A recipe saved by this code supplies the text, which is then rewritten in other encodings.
    ASSERT_TRUE (RecipeFile::save (source, saved).succeeded());
    const auto text = saved.loadFileAsString();

    for (const auto asUtf16 : { false, true })
    {
        const auto file = folder.getChildFile (asUtf16 ? "utf16.morsellopreset" : "utf8.morsellopreset");
        // Each pass rewrites the saved text through JUCE's text writer, the second pass as UTF-16,
        // keeping CRLF line ends, and loads the result into a fresh processor.
        ASSERT_TRUE (file.replaceWithText (text, asUtf16, true, "\r\n"));

        MorselloAudioProcessor processor;
        EXPECT_TRUE (RecipeFile::load (processor, file).succeeded()) << asUtf16;
        EXPECT_EQ (parameterValues (processor), parameterValues (source)) << asUtf16;
    }
}

// A file far larger than any recipe is refused without being read, even when it would parse.
TEST_F (RecipeFileTest, FileLargerThanAnyRecipeIsRefused)
{
    const auto file = folder.getChildFile ("large.morsellopreset");
    // Padding of maximumFileSize spaces pushes the file over the limit however short the XML
    // before it is. Trailing spaces after the root still leave XML that parses.
    const auto padding = juce::String::repeatedString (" ", (int) RecipeFile::maximumFileSize);
    ASSERT_TRUE (file.replaceWithText ("<MORSELLO_STATE><PARAM id=\"toast\" value=\"0.9\"/></MORSELLO_STATE>" + padding));

    MorselloAudioProcessor processor;
    const auto before = parameterValues (processor);
    // The processor must keep its values because the file is refused on its size alone.
    EXPECT_FALSE (RecipeFile::load (processor, file).succeeded());
    EXPECT_EQ (parameterValues (processor), before);
}

TEST_F (RecipeFileTest, UnacceptableFilesChangeNothingAndShowNothing)
{
    struct Case
    {
        const char* name;
        const char* content; // nullptr: the file does not exist
    };

    // Each file here must be rejected: one that is absent, one that is empty, plain prose, a root
    // whose tag differs only in letter case, a different root, an unclosed root, damaged bytes
    // inside an attribute, and an attribute given twice.
    const Case cases[] {
        { "missing.morsellopreset", nullptr },
        { "empty.morsellopreset", "" },
        { "prose.morsellopreset", "a shopping list: bread, cheese, tomatoes" },
        { "lower case root.morsellopreset", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<morsello_state><PARAM id=\"toast\" value=\"0.9\"/></morsello_state>\r\n" },
        { "other root.morsellopreset", "<OTHER_STATE><PARAM id=\"toast\" value=\"0.9\"/></OTHER_STATE>" },
        { "broken.morsellopreset", "<MORSELLO_STATE><PARAM id=\"toast\" value=\"0.9\"/>" },
        { "damaged.morsellopreset", "<MORSELLO_STATE><PARAM id=\"toast\" value=\"0.9\x1a\x1a\xd4/>\r\n</MORSELLO_STATE>" },
        { "twice.morsellopreset", "<MORSELLO_STATE><PARAM id=\"toast\" value=\"0.9\" value=\"0.1\"/></MORSELLO_STATE>" },
    };

    MorselloAudioProcessor processor;
    // Factory recipe 2 gives a known program and known values to compare against after every
    // rejected load.
    processor.applyFactoryRecipe (2);
    const auto before = parameterValues (processor);
    // The whole tree is kept as well, so a load that added properties or children without changing
    // any value still fails.
    const auto stateBefore = processor.getParameterTree().copyState();

    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.name);

        if (c.content != nullptr)
        {
            // No byte-order mark and no line-end conversion are applied, so the bytes reach the
            // disk exactly as written.
            ASSERT_TRUE (file.replaceWithText (c.content, false, false, nullptr));
        }

        EXPECT_FALSE (show (RecipeFile::load (processor, file))) << c.name;
        EXPECT_EQ (parameterValues (processor), before) << c.name;
        EXPECT_TRUE (processor.getParameterTree().copyState().isEquivalentTo (stateBefore)) << c.name;
        EXPECT_EQ (shownName, "before") << c.name;
    }

    // Rejected loads leave the program index as recipe 2 set it.
    EXPECT_EQ (processor.getCurrentProgram(), 2);
}
} // namespace
