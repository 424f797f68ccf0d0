/*
 * Checks the script interpreter end to end: definition blocks of name : value lines closed by end,
 * createInstance lines that place a definition in a time window, and addChild links. The root is
 * the node named after the input's file name up to the first dot. Tests feed text through
 * ScriptInput, capture standard error and compare it byte for byte, then inspect the definition
 * and node tables and the returned root. RecordingEffect logs show when definitions are
 * initialised and what renders, and separate tests cover the line reader's statuses and
 * 99-character limit and the word splitter.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "script/interpreter.h"
#include "support/recording_effect.h"
#include "support/temp_dir.h"

namespace kelpa {
namespace {

using Log = std::vector<std::string>;

// Written when no node carries the root's name; it closes the output of every run below that lacks
// a root.
const std::string kMissingRoot = "Could not find value for parameter iDemo\n\n";
const std::string kMain = "defineEffect main as Effect\nend\n";
const std::string kRoot = kMain + "createInstance of main as iDemo at 0 100\n";

struct Outcome {
  std::string err;
  // Null when the script built no node with the root's name.
  EffectNode* root;
};

class InterpreterTest : public testing::Test {
 protected:
  InterpreterTest() {
    // Only this type name gets a RecordingEffect prototype. log_ is declared before script_, so
    // the interpreter, which owns the prototype, is destroyed first.
    script_.addPrototype(std::make_unique<test::RecordingEffect>("FxGLDisplayImage", "", &log_));
  }
  Outcome run(const std::string& text) {
    testing::internal::CaptureStderr();
    ScriptInput input(text);
    EffectNode* root = script_.runInput(input, "iDemo.dat");
    return {testing::internal::GetCapturedStderr(), root};
  }
  const Effect* definition(int slot) {
    // at() throws on a slot beyond the table, failing the test instead of reading past it.
    return script_.definitions().entries().at(static_cast<size_t>(slot)).value.get();
  }

  Log log_;
  ScriptInterpreter script_;
};

TEST_F(InterpreterTest, ExampleScriptBuildsTheTreeAndInitsAfterReading) {
  const Outcome out =
      run("defineEffect logo as FxGLDisplayImage\n"
          "textureFilename : logo.jpg\n"
          "end\n"
          "\n"
          "defineEffect main as Effect\n"
          "end\n"
          "createInstance of main as iDemo at 0 200\n"
          "createInstance of logo as logo1 at 5 20\n"
          "addChild logo1 to iDemo\n"
          "this line is ignored\n"
          "bah\n"
          "addChild nothing to nowhere\n");
  // The unknown line after the nodes is silent, and bah stops reading, so the bad addChild after
  // it writes nothing.
  EXPECT_EQ(out.err, "");
  ASSERT_NE(out.root, nullptr);
  EXPECT_EQ(out.root, script_.node("iDemo"));
  ASSERT_EQ(out.root->children().size(), 1u);
  EXPECT_EQ(out.root->children()[0], script_.node("logo1"));
  // Initialisation has already happened when runInput returns, with the parameter read from the
  // block; main is a plain Effect and logs nothing.
  EXPECT_EQ(log_, Log{"init FxGLDisplayImage logo.jpg"});
  log_.clear();
  out.root->render(6);
  // The root spans 0..200, so logo1 gets 6 - 0 = 6, inside its window 5..20.
  EXPECT_EQ(log_, Log{"FxGLDisplayImage 5 20 6"});
}

// Each script's standard error, byte for byte; every script but the last
// case group lacks a root, so the closing message ends the output.
TEST_F(InterpreterTest, MessagesOfEachStatement) {
  struct Case {
    const char* what;
    std::string script;
    std::string err;
  };
  // 40 characters of statement plus 80 spaces make 120, past the 99-character limit.
  const std::string longLine = "createInstance of main as iDemo at 0 100" + std::string(80, ' ');
  // Inside a block, anything but a name : value line or a bare end writes invalid operator! and
  // ends the block. In the unregistered case, the two parameter lines and the createInstance each
  // fail to find x.
  const Case cases[] = {
      {"empty input", "", kMissingRoot},
      {"last statement without line feed is not run",
       kMain + "createInstance of main as iDemo at 0 1", kMissingRoot},
      {"spaces only", "   \n", "biiiice\n\n" + kMissingRoot},
      {"spaces only as the unterminated last line", "   ", kMissingRoot},
      {"tab joins words", kMain + "createInstance\tof main as iDemo at 0 1\n", kMissingRoot},
      {"keywords are case-sensitive", "Bah\nDEFINEEFFECT x as Effect\nADDCHILD a to b\n",
       kMissingRoot},
      {"leading and repeated spaces", "  addChild   a to    b   extra\n",
       "Could not find value for parameter a\n\nCould not find value for parameter b\n\n" +
           kMissingRoot},
      {"bah stops", "bah\naddChild a to b\n", kMissingRoot},
      {"NUL ends the text of a line", std::string("bah\0 addChild\n", 14) + "addChild a to b\n",
       kMissingRoot},
      {"invalid definition, block ignored at top level",
       "defineEffect main is Effect\ntextureFilename : a.jpg\nend\n",
       "invalid effect definition in script!\n\n" + kMissingRoot},
      {"definition without type", "defineEffect main as\n",
       "invalid effect definition in script!\n\n" + kMissingRoot},
      {"colon attached ends the block",
       "defineEffect main as Effect\nname: value\nother : 1\nend\n",
       "invalid operator!\n" + kMissingRoot},
      {"end with a trailing blank", "defineEffect main as Effect\nend \nend\n",
       "invalid operator!\n" + kMissingRoot},
      {"empty line inside a block", "defineEffect main as Effect\n\nend\n",
       "invalid operator!\n" + kMissingRoot},
      {"missing value word", "defineEffect main as Effect\na :\nend\n",
       "parameter type error!!!!\n" + kMissingRoot},
      {"input ends inside a block", "defineEffect main as Effect\na : 1",
       "invalid operator!\n" + kMissingRoot},
      {"unregistered type",
       "defineEffect x as FxRenderKelpa\na : 1\nb : %2\nend\n"
       "createInstance of x as n at 0 1\n",
       "Effect FxRenderKelpa could not be created!\n"
       "Could not find value for parameter x\n\n"
       "Could not find value for parameter x\n\n"
       "Could not find value for parameter x\n\n" +
           kMissingRoot},
      {"node line without at", kMain + "createInstance of main as iDemo on 0 1\n",
       "invalid addChild in script!\n" + kMissingRoot},
      {"node line without end time", kMain + "createInstance of main as iDemo at 0\n",
       "invalid addChild in script!\n" + kMissingRoot},
      {"node of a missing definition", "createInstance of nothing as iDemo at 0 1\n",
       "Could not find value for parameter nothing\n\n" + kMissingRoot},
      {"link line without parent", "addChild a to\n",
       "invalid addChild in script!\n" + kMissingRoot},
      {"link line with another word for to", "addChild a onto b\n",
       "invalid addChild in script!\n" + kMissingRoot},
      {"line longer than 99 characters is cut and ends the input",
       kMain + longLine + "\naddChild a to b\n", ""},
      {"cut line inside a block is run, then the block meets the end",
       "defineEffect main as Effect\na : " + std::string(120, 'x') + "\nend\n",
       "invalid operator!\n" + kMissingRoot},
      {"carriage returns before line feeds",
       "defineEffect main as Effect\r\nend\r\n\r\n"
       "createInstance of main as iDemo at 0 1\r\n",
       ""},
      {"a lone carriage return stays in the line", "defineEffect main as Effect\nend\r\r\nend\n",
       "invalid operator!\n" + kMissingRoot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh interpreter per case keeps tables from carrying over and has no FxGLDisplayImage
    // prototype.
    ScriptInterpreter fresh;
    testing::internal::CaptureStderr();
    ScriptInput input(c.script);
    fresh.runInput(input, "iDemo.dat");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
  }
}

TEST_F(InterpreterTest, DuplicateDefinitionNamesWriteTheFirstAndInitBoth) {
  const Outcome out =
      run("defineEffect logo as FxGLDisplayImage\ntextureFilename : a.jpg\nend\n"
          "defineEffect logo as FxGLDisplayImage\ntextureFilename : b.jpg\nblending : %1\nend\n");
  EXPECT_EQ(out.err, kMissingRoot);
  // Both blocks name logo, so the second block's parameters are written into the first entry. Slot
  // 0 ends with b.jpg and blending, slot 1 stays empty, yet both are initialised.
  ASSERT_EQ(script_.definitions().count(), 2);
  EXPECT_EQ(*definition(0)->stringParameters().find("textureFilename"), "b.jpg");
  EXPECT_EQ(*definition(0)->intParameters().find("blending"), 1);
  EXPECT_EQ(definition(1)->stringParameters().count(), 0);
  EXPECT_EQ(log_, (Log{"init FxGLDisplayImage b.jpg", "init FxGLDisplayImage"}));
}

TEST_F(InterpreterTest, ValuesLandInTheirTables) {
  const Outcome out =
      run("defineEffect e as Effect\nf : 7%\ni : %7\ns : -0.5\nt : 0x10\nf : 1e2 ignored\nend\n");
  EXPECT_EQ(out.err, kMissingRoot);
  const Effect& e = *definition(0);
  // f is set twice and the later 1e2 wins, with the word after it ignored. 0x10 reads as 0, %7
  // goes to the integers, and -0.5 is kept as a string.
  EXPECT_EQ(*e.floatParameters().find("f"), 100.0f);
  EXPECT_EQ(*e.floatParameters().find("t"), 0.0f);
  EXPECT_EQ(*e.intParameters().find("i"), 7);
  EXPECT_EQ(*e.stringParameters().find("s"), "-0.5");
}

TEST_F(InterpreterTest, NodeTimesTakeSignsAndExponents) {
  const Outcome out = run(kMain +
                          "createInstance of main as iDemo at -5 1e1\n"
                          "createInstance of main as n at .5 x\n");
  EXPECT_EQ(out.err, "");
  ASSERT_NE(out.root, nullptr);
  // -5 and 1e1 give -5 and 10; .5 gives 0.5, and the word x gives 0 with no message.
  EXPECT_EQ(out.root->getStart(), -5.0f);
  EXPECT_EQ(out.root->getEnd(), 10.0f);
  EXPECT_EQ(script_.node("n")->getStart(), 0.5f);
  EXPECT_EQ(script_.node("n")->getEnd(), 0.0f);
}

TEST_F(InterpreterTest, TablesHold128AndThe129thIsNotStored) {
  std::string text;
  for (int i = 0; i < 129; ++i) text += "defineEffect d" + std::to_string(i) + " as Effect\nend\n";
  text += "defineEffect d128 as Effect\nx : 1\nend\n";
  for (int i = 0; i < 129; ++i) {
    text += "createInstance of d0 as n" + std::to_string(i) + " at 0 1\n";
  }
  text += "addChild n128 to n0\n";
  const Outcome out = run(text);
  // d128 is the 129th definition: its first block fails to store, the second block fails again,
  // and its x line finds no d128. Likewise n128 fails to store and then cannot be linked.
  EXPECT_EQ(out.err,
            "parameter could not be set!\n\n"
            "parameter could not be set!\n\n"
            "Could not find value for parameter d128\n\n"
            "parameter could not be set!\n\n"
            "Could not find value for parameter n128\n\n" +
                kMissingRoot);
  EXPECT_EQ(script_.definitions().count(), 128);
  EXPECT_EQ(script_.nodes().count(), 128);
}

TEST_F(InterpreterTest, LinksThatWouldLoopAreRefused) {
  std::string text = kRoot;
  for (const char* name : {"a", "b", "c"}) {
    text += std::string("createInstance of main as ") + name + " at 0 100\n";
  }
  // Chain iDemo, a, b, c. Linking iDemo under c, a under itself, or a under c would each close a
  // loop, while c under a only adds a second path to c.
  text +=
      "addChild a to iDemo\naddChild b to a\naddChild c to b\n"
      "addChild iDemo to c\naddChild a to a\naddChild a to c\naddChild c to a\n";
  const Outcome out = run(text);
  EXPECT_EQ(out.err,
            "addChild iDemo to c refused, the tree would loop!\n"
            "addChild a to a refused, the tree would loop!\n"
            "addChild a to c refused, the tree would loop!\n");
  ASSERT_NE(out.root, nullptr);
  // c is now under b and under a: drawn twice.
  EXPECT_EQ(script_.node("a")->children().size(), 2u);
  out.root->render(1);  // ends
}

TEST_F(InterpreterTest, LinksThatWouldDrawWithoutBoundAreRefused) {
  // Every node linked twice under the one above: node k is drawn 2^k times.
  std::string text = kMain + "createInstance of main as iDemo at 0 100\n";
  for (int i = 1; i <= 21; ++i) {
    text += "createInstance of main as n" + std::to_string(i) + " at 0 100\n";
  }
  auto name = [](int i) { return i == 0 ? std::string("iDemo") : "n" + std::to_string(i); };
  for (int i = 1; i <= 21; ++i) {
    for (int twice = 0; twice < 2; ++twice) {
      text += "addChild " + name(i) + " to " + name(i - 1) + "\n";
    }
  }
  const Outcome out = run(text);
  // Up to n19 the root draws 2^20 - 1 effects; n20 would add 2^19 more. n21
  // under the unlinked n20 is harmless.
  std::string expected;
  // Each attempt is refused on its own, since 1048575 + 524288 = 1572863 exceeds 1048576 and the
  // first refusal leaves nothing linked.
  for (int twice = 0; twice < 2; ++twice) {
    expected +=
        "addChild n20 to n19 refused, the tree would draw more than 1048576 effects per frame!\n";
  }
  EXPECT_EQ(out.err, expected);
  ASSERT_NE(out.root, nullptr);
  const auto started = std::chrono::steady_clock::now();
  // With n20 refused, this frame draws 1048575 effects, each at time 1 inside 0..100.
  out.root->render(1);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST(RunScript, ReadsFilesAcrossBufferRefillsAndNamesTheRootAfterTheFile) {
  const test::TempDir scratch;
  const std::filesystem::path& dir = scratch.path();
  // Many parameter lines, with CR LF, so lines and CR LF pairs straddle the
  // reader's buffer boundaries.
  std::string text = "defineEffect main as Effect\r\n";
  for (int i = 0; i < 20000; ++i)
    text += "p" + std::to_string(i % 100) + " : %" + std::to_string(i) + "\r\n";
  text += "end\r\ncreateInstance of main as my at 0 3\r\n";
  const std::filesystem::path file = dir / "my.demo.dat";
  // The temporary stream is flushed and closed at the end of this statement, before the file is
  // read.
  std::ofstream(file, std::ios::binary) << text;

  const std::filesystem::path previous = std::filesystem::current_path();
  // runScript is given bare file names, so the working directory is switched to the scratch folder
  // and restored before any assertion can return early.
  std::filesystem::current_path(dir);
  ScriptInterpreter fromFile;
  testing::internal::CaptureStderr();
  EffectNode* root = fromFile.runScript("my.demo.dat");
  EffectNode* none = ScriptInterpreter().runScript("missing.dat");
  const std::string err = testing::internal::GetCapturedStderr();
  std::filesystem::current_path(previous);

  // A missing file yields null, with only the missing-root message, for the name missing taken
  // from missing.dat.
  EXPECT_EQ(err, "Could not find value for parameter missing\n\n");
  EXPECT_EQ(none, nullptr);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getEnd(), 3.0f);
  const Effect& main = *fromFile.definitions().entries()[0].value;
  EXPECT_EQ(main.intParameters().count(), 100);
  EXPECT_EQ(*main.intParameters().find("p99"), 19999);
}

TEST(ScriptInput, LinesAndTheirEnds) {
  std::string line;
  ScriptInput input(std::string_view("a\n\nb\r\nc"));
  EXPECT_EQ(input.readLine(line), ScriptInput::Status::Line);
  EXPECT_EQ(line, "a");
  EXPECT_EQ(input.readLine(line), ScriptInput::Status::Line);
  EXPECT_EQ(line, "");
  EXPECT_EQ(input.readLine(line), ScriptInput::Status::Line);
  EXPECT_EQ(line, "b");
  EXPECT_FALSE(input.atEnd());
  // A final line without a line feed comes back as LastLine, after which atEnd is true and End
  // leaves the line empty.
  EXPECT_EQ(input.readLine(line), ScriptInput::Status::LastLine);
  EXPECT_EQ(line, "c");
  EXPECT_TRUE(input.atEnd());
  EXPECT_EQ(input.readLine(line), ScriptInput::Status::End);
  EXPECT_EQ(line, "");

  // A line of exactly 99 characters fits. The 100-character line returns its first 99, and the
  // rest of the input, z included, is dropped.
  const std::string exact(99, 'x');
  const std::string bytes = exact + "\n" + exact + "y\nz\n";
  ScriptInput full(bytes);
  EXPECT_EQ(full.readLine(line), ScriptInput::Status::Line);
  EXPECT_EQ(line, exact);
  EXPECT_FALSE(full.atEnd());
  EXPECT_EQ(full.readLine(line), ScriptInput::Status::Line);
  EXPECT_EQ(line, exact);
  EXPECT_TRUE(full.atEnd());
  EXPECT_EQ(full.readLine(line), ScriptInput::Status::End);
}

TEST(WordReader, SplitsOnSpacesOnly) {
  WordReader words("  one\ttwo   three ");
  // Only spaces split words: the tab stays inside, runs of spaces and trailing spaces add no empty
  // word, and the end repeats as nullopt.
  EXPECT_EQ(words.nextWord(), "one\ttwo");
  EXPECT_EQ(words.nextWord(), "three");
  EXPECT_EQ(words.nextWord(), std::nullopt);
  EXPECT_EQ(words.nextWord(), std::nullopt);
}

}  // namespace
}  // namespace kelpa
