/*
 * Holds the single table of zup's commands: each row has a name, a usage line, a help paragraph
 * and a function that runs it from parsed Options. FindCommand looks a row up by name or by enum
 * value by walking the table. ShortUsage and FullUsage build the help texts from the rows in table
 * order. Adding a row therefore adds the command, its usage and its help together.
 */
#include "tools/zup/CommandTable.h"

#include "tools/zup/BundleInfo.h"
#include "tools/zup/BundleLister.h"
#include "tools/zup/BundleSigner.h"
#include "tools/zup/ReaderDriver.h"
#include "tools/zup/TreeBundler.h"

namespace zup {

const std::vector<CommandEntry>& Commands() {
    // Built on the first call and kept for the rest of the run; the order of the rows is the order
    // of the usage and help texts.
    static const std::vector<CommandEntry> commands = {
        {Command::kCreate, "create",
         "create -o OUT.zup [--type N] [--content-version N] [--compress lzo|none]\n"
         "           [--large-threshold BYTES] [--device-table FILE] ROOT",
         "writes a bundle of the tree under ROOT (ROOT itself is not an entry; links are stored,\n"
         "never followed), or of a tar archive ROOT (plain, gzip, xz, zstd), sorted bytewise by\n"
         "path. The bundle is written beside OUT and takes its place once complete; an OUT that\n"
         "is not a regular file is refused.\n"
         "  -o, --output OUT.zup     the bundle to write (replaced if it exists); the display\n"
         "                           lists only names longer than 5 characters ending in \"zup\"\n"
         "  --type N                 bundle type, 1 to 65535 (default 1)\n"
         "  --content-version N      0 to 65535, shown as vN/100.N%100 (default 100)\n"
         "  --compress lzo|none      LZO1X where smaller, or store all (default lzo)\n"
         "  --large-threshold BYTES  files of this size or more are stored as large files,\n"
         "                           copied in chunks (default 16777216)\n"
         "  --device-table FILE      nodes, folders and modes to add (makedevs format:\n"
         "                           name type mode uid gid major minor start inc count)\n",
         [](const Options& o) { return CreateBundle(o); }},
        {Command::kList, "list", "list [--json] BUNDLE",
         "one line per entry: type, mode (octal), size, compression, path, and -> target for\n"
         "links; a path that needs it is quoted as $'...'\n"
         "  --json                   one JSON object {\"entries\": [...]} (see the manual)\n",
         [](const Options& o) { return List(o.bundle, o.json); }},
        {Command::kInfo, "info", "info [--ca CA.pem] [--json] BUNDLE",
         "the bundle's head, size, SHA-256 and signature\n"
         "  --ca CA.pem              also whether the signature leads to CA.pem\n"
         "  --json                   one JSON object (see the manual)\n",
         [](const Options& o) { return Info(o.bundle, o.ca, o.json); }},
        {Command::kVerify, "verify", "verify [--ca CA.pem] BUNDLE",
         "checks the head and the MD5 of the bundle as the device does\n"
         "  --ca CA.pem              also the signature BUNDLE.sig, as a display holding CA.pem\n"
         "                           as /etc/zup-ca.pem does\n",
         [](const Options& o) { return Verify(o.bundle, o.ca, o.quiet); }},
        {Command::kExtract, "extract", "extract [--ca CA.pem] [--skip-nodes] BUNDLE DESTDIR",
         "verifies (with --ca, the signature too), then installs the bundle under DESTDIR (which\n"
         "must exist) as the device installs it onto its root file system\n"
         "  --skip-nodes             device nodes that cannot be made (not root) are no failure\n",
         [](const Options& o) {
             // quiet and skipNodes go into ExtractFlags in that order.
             return Extract(o.bundle, o.destDir, o.ca, ExtractFlags{o.quiet, o.skipNodes});
         }},
        {Command::kSign, "sign", "sign --cert CERT.pem --key KEY.pem [--chain CHAIN.pem] BUNDLE",
         "writes BUNDLE.sig: a CMS signature (DER) of the bundle's SHA-256 and size\n"
         "  --cert CERT.pem          the signer's certificate\n"
         "  --key KEY.pem            its private key\n"
         "  --chain CHAIN.pem        intermediate certificates to include\n",
         [](const Options& o) { return Sign(o.bundle, o.cert, o.key, o.chain); }},
    };
    return commands;
}

const CommandEntry* FindCommand(const std::string& name) {
    for (const CommandEntry& entry : Commands()) {
        // An exact, case-sensitive match of the whole word.
        if (name == entry.name)
            return &entry;
    }
    // The caller treats null as an unknown command.
    return nullptr;
}

const CommandEntry* FindCommand(Command command) {
    for (const CommandEntry& entry : Commands()) {
        if (command == entry.command)
            return &entry;
    }
    // Null only for an enum value that has no row in the table.
    return nullptr;
}

std::string ShortUsage() {
    std::string text;
    for (const CommandEntry& entry : Commands())
        text += std::string(text.empty() ? "usage: " : "       ") + "zup " + entry.usage + "\n";
    // --help and --version have no row, so their line is added last by hand.
    return text + "       zup --help | --version\n";
}

std::string FullUsage() {
    std::string text =
        "zup - make, list, verify and install Tovrask update bundles\n\n" + ShortUsage() +
        "\nOptions go anywhere after the command; --name=value is --name value, and\n"
        "-- ends the options. Every command takes -q, --quiet: no progress bar and\n"
        "no reader lines, only errors.\n";
    for (const CommandEntry& entry : Commands()) {
        // Each summary ends in a newline, and the "\n" before the name leaves one blank line
        // between commands.
        text += "\n" + std::string(entry.name) + ": " + entry.summary;
    }
    // The closing paragraph states exit statuses 0, 1 and 2; the run functions and the caller
    // return these.
    return text +
           "\nThe reader's lines go to standard output, as on the device; zup's own messages to\n"
           "standard error, with a progress bar when that is a terminal. Exit status: 0 done,\n"
           "1 failed, 2 usage error.\n";
}

}  // namespace zup
