// zup's reports for people and scripts: list and info, plain and JSON, and the conventions every
// command keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/Subprocess.h"
#include "tests/support/TempDir.h"
#include "tests/update/BundleFixture.h"
#include "tests/update/ZupProgram.h"
#include "update/BundleError.h"
#include "update/Sha256.h"

using fixture::Zup;
using testsupport::ProcessResult;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

// Builds a device-node entry: the common head from fixture::Entry, with the given major and minor
// numbers set on top. The JSON list reports them as "major" and "minor", and the plain list shows
// them as "(1,3)".
bundle::EntryHead Node(uint8_t type, const std::string& path, uint16_t mode, uint16_t major,
                       uint16_t minor) {
    bundle::EntryHead head = fixture::Entry(type, path, mode);
    head.major = major;
    head.minor = minor;
    return head;
}

// Every kind of entry, and names a line-oriented reader would take apart.
std::string HostileBundle(const std::string& path) {
    fixture::UseTargetSystem();
    return fixture::Bundle(path)
        .Dir("dev")
        .Object(Node(bundle::kTypeCharDevice, "dev/null", 020666, 1, 3))
        .Object(Node(bundle::kTypeBlockDevice, "dev/sda1", 060660, 8, 1))
        .Object(fixture::Entry(bundle::kTypeFifo, "run/fifo", 010640))
        .File("etc/hostname", "arvel\n")
        .File("etc/packed", std::string(3000, 'p'), 0100600, true)
        .Large("opt/large", std::string(5000, 'l'))
        .Link("lib", "usr/lib")
        .File("odd\nname", "1")
        .File("a -> b", "2")
        .File("bad\xff", "3")
        .Link("link\xfe", "x -> y")
        .Finish([](bundle::Head& head) {
            // The content version is changed after the entries are written, so the head checksum
            // is computed again from the changed head. Without that second step, info would report
            // the head checksum as not valid.
            head.contentVersion = 216;
            head.checksum = head.ComputeChecksum();
        });
}

TEST(ZupInfoTest, ListJsonHoldsEveryEntryAsItIs) {
    TempDir dir;
    const std::string bundle = HostileBundle(dir / "hostile.zup");
    const ProcessResult r = Zup({"list", "--json", bundle});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const nlohmann::json list = nlohmann::json::parse(r.out);
    // Modes are given in decimal. For example, 16877 is 040755, 8630 is 020666, 25008 is 060660
    // and 33188 is 0100644, so the file-type bits stay in each mode. A name that is not valid
    // UTF-8 comes as "path_hex" in place of "path", while a readable symlink target such as "x ->
    // y" stays plain text.
    const nlohmann::json expected = nlohmann::json::parse(R"([
        {"path": "dev", "type": "directory", "type_code": 5, "mode": 16877, "size": 0,
         "compression": "none"},
        {"path": "dev/null", "type": "char-device", "type_code": 3, "mode": 8630, "size": 0,
         "compression": "none", "major": 1, "minor": 3},
        {"path": "dev/sda1", "type": "block-device", "type_code": 4, "mode": 25008, "size": 0,
         "compression": "none", "major": 8, "minor": 1},
        {"path": "run/fifo", "type": "fifo", "type_code": 6, "mode": 4512, "size": 0,
         "compression": "none"},
        {"path": "etc/hostname", "type": "file", "type_code": 0, "mode": 33188, "size": 6,
         "compression": "none"},
        {"path": "etc/packed", "type": "file", "type_code": 0, "mode": 33152, "size": 3000,
         "compression": "lzo"},
        {"path": "opt/large", "type": "large-file", "type_code": 7, "mode": 33188, "size": 5000,
         "compression": "none"},
        {"path": "lib", "type": "symlink", "type_code": 2, "mode": 41471, "size": 0,
         "compression": "none", "target": "usr/lib"},
        {"path": "odd\nname", "type": "file", "type_code": 0, "mode": 33188, "size": 1,
         "compression": "none"},
        {"path": "a -> b", "type": "file", "type_code": 0, "mode": 33188, "size": 1,
         "compression": "none"},
        {"path_hex": "626164ff", "type": "file", "type_code": 0, "mode": 33188, "size": 1,
         "compression": "none"},
        {"path_hex": "6c696e6bfe", "type": "symlink", "type_code": 2, "mode": 41471, "size": 0,
         "compression": "none", "target": "x -> y"}
    ])");
    // The top level is an object with exactly one member, "entries"; any other member added to it
    // would fail this check.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list["entries"], expected) << r.out;

    // The plain list keeps one line per entry, whatever the names.
    const ProcessResult plain = Zup({"list", bundle});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "");
    // In the plain form, names holding a newline, an arrow or bytes outside UTF-8 are quoted in
    // $'...' form, so no name can fake a second line or a link arrow. Device nodes end in their
    // (major,minor) pair.
    for (const char* line : {
             "  3 020666          0 none dev/null (1,3)\n",
             "  4 060660          0 none dev/sda1 (8,1)\n",
             "  0 100644          1 none $'odd\\nname'\n",
             "  0 100644          1 none $'a -> b'\n",
             "  0 100644          1 none $'bad\\xff'\n",
             "  2 120777          0 none $'link\\xfe' -> $'x -> y'\n",
         }) {
        EXPECT_NE(plain.out.find(line), std::string::npos) << line << "\n" << plain.out;
    }
    // Twelve newlines for the twelve entries. The newline inside "odd\nname" has to be escaped, or
    // this count would be thirteen.
    EXPECT_EQ(std::count(plain.out.begin(), plain.out.end(), '\n'), 12);
}

TEST(ZupInfoTest, InfoJsonHoldsTheHeadAndTheDigests) {
    TempDir dir;
    const std::string bundle = HostileBundle(dir / "hostile.zup");
    const ProcessResult r = Zup({"info", "--json", bundle});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json info = nlohmann::json::parse(r.out);

    // The head is decoded from the start of the raw file to get the stored checksum and digest
    // that info must echo back.
    const std::string bytes = ReadFile(bundle);
    const bundle::Head head = bundle::Head::Decode(reinterpret_cast<const uint8_t*>(bytes.data()));
    Sha256 sha256;
    // The SHA-256 covers every byte of the bundle file, head included, and must equal info's
    // "sha256".
    sha256.Update(bytes.data(), bytes.size());
    Sha256::Digest digest;
    ASSERT_TRUE(sha256.Final(&digest));
    // Lower-case hex with two characters per byte, so a byte of 0x0a becomes "0a" and the text is
    // twice as long as the data.
    const auto hex = [](const uint8_t* data, size_t n) {
        std::string text;
        char pair[3];
        for (size_t i = 0; i < n; ++i) {
            std::snprintf(pair, sizeof(pair), "%02x", data[i]);
            text += pair;
        }
        return text;
    };
    // Content version 216 must show as the text "v2.16". The signature file is looked for at the
    // bundle path plus ".sig", and none was written here.
    nlohmann::json expected = {
        {"bundle", bundle},
        {"magic", "TOVRASK"},
        {"format_version", 3},
        {"type", 1},
        {"file_count", 12},
        {"content_version", {{"number", 216}, {"text", "v2.16"}}},
        {"head_checksum", {{"stored", head.checksum}, {"valid", true}}},
        {"md5", hex(head.digest, sizeof(head.digest))},
        {"size", bytes.size()},
        {"sha256", hex(digest.data(), digest.size())},
        {"signature", {{"present", false}, {"file", bundle + ".sig"}}},
    };
    EXPECT_EQ(info, expected) << r.out;

    // A head whose checksum does not match is shown as it is, and said to be wrong.
    std::string broken = bytes;
    // Flips one bit of the byte at offset 60. Info must still exit 0 and print what it finds, but
    // mark the head checksum as not valid.
    broken[60] ^= 1;
    ASSERT_TRUE(testsupport::WriteFile(dir / "broken.zup", broken));
    const ProcessResult wrong = Zup({"info", "--json", dir / "broken.zup"});
    ASSERT_EQ(wrong.status, 0) << wrong.err;
    EXPECT_EQ(nlohmann::json::parse(wrong.out)["head_checksum"]["valid"], false);
}

TEST(ZupInfoTest, ConventionsOfEveryCommand) {
    TempDir dir;
    testsupport::MakeDirs(dir / "-tree");
    ASSERT_TRUE(testsupport::WriteFile(dir / "-tree/a", "a"));
    // The "--" makes "-tree" a path and not an option.
    ASSERT_EQ(Zup({"create", "-o", dir / "good.zup", "--", dir / "-tree"}).status, 0);
    std::string bytes = ReadFile(dir / "good.zup");
    // Flipping one bit of the last byte breaks the bundle, so the verify cases on bad.zup below
    // fail with -43.
    bytes.back() ^= 1;
    ASSERT_TRUE(testsupport::WriteFile(dir / "bad.zup", bytes));
    // Each case holds the arguments, the exit status, the expected start of standard output and
    // the expected standard error. The name "a.zup" is exactly 5 characters, and "release.ZUP"
    // ends in upper case. Each gets the warning even though create still exits 0.
    const struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // the start of standard output
        std::string err;  // all of standard error
    } cases[] = {
        {{"--version"}, 0, "zup ", ""},
        {{"create", "--output=" + dir / "eq.zup", "--type=7", "--", dir / "-tree"}, 0, "", ""},
        {{"create", "-o", dir / "a.zup", dir / "-tree"},
         0,
         "",
         "zup: warning: " + dir / "a.zup" +
             ": the display lists only names longer than 5 characters ending in \"zup\"\n"},
        {{"create", "-o", dir / "release.ZUP", dir / "-tree"},
         0,
         "",
         "zup: warning: " + dir / "release.ZUP" +
             ": the display lists only names longer than 5 characters ending in \"zup\"\n"},
        {{"verify", "-q", dir / "good.zup"}, 0, "", ""},
        {{"verify", "--quiet", dir / "bad.zup"},
         1,
         "",
         "zup: " + dir / "bad.zup" + ": verify failed (-43)\n"},
        {{"verify", dir / "bad.zup"},
         1,
         "Bundle file (re)opened",
         "zup: " + dir / "bad.zup" + ": verify failed (-43)\n"},
        {{"list", "--json=yes", dir / "good.zup"}, 2, "", "zup: --json takes no value\n"},
        {{"verify", "--ca=", dir / "good.zup"}, 2, "", "zup: --ca needs a value\n"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        const ProcessResult r = Zup(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // An rfind at position 0 only matches at the start, so this checks that standard output
        // begins with c.out; an empty c.out always matches.
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
        // For usage errors (status 2), only the start of standard error is fixed, since usage text
        // may follow the first line.
        if (c.status == 2) {
            EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        } else {
            EXPECT_EQ(r.err, c.err);
        }
        // A failing command with no expected output must write nothing at all to standard output.
        if (c.out.empty() && c.status != 0) {
            EXPECT_EQ(r.out, "");
        }
    }
    // Checks that the "--type=7" form written with "=" reached the head of the bundle.
    const ProcessResult info = Zup({"info", "--json", dir / "eq.zup"});
    EXPECT_EQ(nlohmann::json::parse(info.out)["type"], 7);
}

// As a user without root, nodes cannot be made: each is named on standard error and the
// extraction fails, unless that is wanted; the reader's own lines stay as they are.
TEST(ZupInfoTest, NodesThatCannotBeMadeAreReported) {
    TempDir dir;
    std::vector<std::string> prefix;
    // As root, zup is run through setpriv as uid and gid 65534 with no groups, so making device
    // nodes fails as it would for an ordinary user. The temp folder is opened to 0755 so that user
    // can reach it.
    if (fixture::IsRoot()) {
        if (testsupport::RunCommand({"setpriv", "--help"}).status != 0)
            GTEST_SKIP() << "needs setpriv to drop root";
        prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    }
    fixture::UseTargetSystem();
    const std::string bundle = fixture::Bundle(dir / "nodes.zup")
                                   .Dir("dev")
                                   .Object(Node(bundle::kTypeCharDevice, "dev/null", 020666, 1, 3))
                                   .Object(fixture::Entry(bundle::kTypeFifo, "dev/fifo", 010640))
                                   .File("etc/hostname", "arvel\n")
                                   .Finish();
    // The bundle must be readable by the dropped user.
    ASSERT_EQ(::chmod(bundle.c_str(), 0644), 0);
    const struct Case {
        const char* name;
        bool skipNodes;
        int status;
    } cases[] = {{"reported", false, 1}, {"skipped", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir / c.name;
        testsupport::MakeDirs(out);
        if (fixture::IsRoot()) {
            // Each output folder is handed to uid 65534 so the dropped process can write into it.
            ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
        }
        std::vector<std::string> args = {"extract", bundle, out};
        // The option goes right after the command, giving "extract --skip-nodes <bundle> <out>".
        if (c.skipNodes)
            args.insert(args.begin() + 1, "--skip-nodes");
        std::vector<std::string> command = prefix;
        for (const std::string& word : testsupport::ProgramCommand("zup", args))
            command.push_back(word);
        const ProcessResult r = testsupport::RunCommand(command);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        // In both cases the extraction runs to its end; only the exit status tells whether the
        // missing node counts as a failure.
        EXPECT_NE(r.out.find("Bundle extraction is complete.\n"), std::string::npos) << r.out;
        EXPECT_EQ(ReadFile(out + "/etc/hostname"), "arvel\n");
        struct stat fifo {};
        // A FIFO needs no privilege, so it must be made even where the device node is not.
        ASSERT_EQ(::lstat((out + "/dev/fifo").c_str(), &fifo), 0);
        EXPECT_TRUE(S_ISFIFO(fifo.st_mode));
        const std::string line = "zup: " + out + "/dev/null: device node not made";
        EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
        // Exactly one line on standard error: the report for dev/null, and nothing of the reader's
        // own.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// A person who meets a code finds its text in the manual.
TEST(ZupInfoTest, TheManualListsEveryErrorCode) {
    const std::string manual = ReadFile(std::string(TOVRASK_SOURCE_DIR) + "/docs/man/zup.1");
    ASSERT_FALSE(manual.empty());
    int listed = 0;
    // Every code from -100 to -1 is tried. Codes whose text is "Undocumented error" need no row in
    // the manual.
    for (int code = -100; code < 0; ++code) {
        const std::string text = BundleErrorText(code);
        if (text == "Undocumented error")
            continue;
        ++listed;
        // A row is a roff-escaped minus, the code without its sign, a tab, the text and a newline.
        // For example, code -43 must appear as "\-43", a tab, then its text.
        const std::string row = "\\-" + std::to_string(-code) + "\t" + text + "\n";
        EXPECT_NE(manual.find(row), std::string::npos) << row;
    }
    EXPECT_GE(listed, 23);  // -30 to -52: a table that went empty would pass the loop
}

}  // namespace
