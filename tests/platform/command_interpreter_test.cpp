// The command interpreter over a real temporary drive: DOS lines into host lines, and
// stand-in programs run through the host shell.
#include "platform/dos/command_interpreter.h"

#include "platform/frontend.h"
#include "support/stand_in_programs.h"
#include "support/temp_drive.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class CommandInterpreter : public ::testing::Test {
protected:
    void SetUp() override {
        drive.write_file("memo.txt", "memo");
        drive.write_file("longfilename.txt", "long");
        drive.write_file("$(touch PWNED)", "x");
        drive.write_file("$(date)", "listed\n");
        drive.write_file("a;b", "x");
        drive.write_file("a&b.txt", "x");
        drive.write_file("abcdef~1&", "x");   // listed under its alias ABCDEF~1
        drive.write_file("it's.txt", "x");
        drive.write_file("-rf", "x");
        drive.write_file("cat", "x");
        drive.write_file("2", "x");
        drive.write_file("run.sh", "echo ran");
        chmod(drive.host("run.sh").c_str(), 0755);
        drive.write_file("\xE3\x83\xA1\xE3\x83\xA2.txt", "x");   // メモ.txt
        drive.write_file("\xE8\xA1\xA8.txt", "x");               // 表.txt: trail byte 0x5C
        drive.make_directory("sub");
        drive.write_file("sub/inner.c", "x");
    }

    std::string host_of(const char* dos_line) {
        std::string host_line;
        const DosError e = host_command_line(dos_line, host_line);
        EXPECT_EQ(e, DOS_OK) << dos_line;
        return host_line;
    }

    TempDrive drive;
};

TEST_F(CommandInterpreter, DosLinesBecomeHostLines) {
    const std::string root = drive.root();
    struct Case {
        const char* dos;
        std::string host;
    };
    const Case cases[] = {
        {"ECHO hi", "echo hi"},
        {"GREP x MEMO.TXT | SORT", "grep x 'memo.txt' | sort"},
        {"cat MEMO.TXT", "cat 'memo.txt'"},
        {"cat  memo.txt ", "cat  'memo.txt' "},
        {"cat LONGFI~1.TXT", "cat 'longfilename.txt'"},
        {"args $(TOUC~1 A_B~1", "args '$(touch PWNED)' 'a;b'"},
        {"cat A&B.TXT", "cat 'a&b.txt'"},
        {"cat IT'S.TXT", "cat 'it'\\''s.txt'"},
        {"cat -RF", "cat './-rf'"},
        {"cat CAT", "cat 'cat'"},
        {"RUN.SH", "'./run.sh'"},
        {"   RUN.SH x", "   './run.sh' x"},
        {"cat A:\\SUB\\INNER.C", "cat '" + root + "/sub/inner.c'"},
        {"cat a:\\sub\\inner.c", "cat '" + root + "/sub/inner.c'"},
        {"cat A:MEMO.TXT", "cat '" + root + "/memo.txt'"},
        {"cat \\SUB\\INNER.C", "cat '" + root + "/sub/inner.c'"},
        {"cat SUB\\INNER.C", "cat 'sub/inner.c'"},
        {"ls A:", "ls '" + root + "'"},
        {"ls A:\\", "ls '" + root + "/'"},
        {"x A:\\SUB\\", "x '" + root + "/sub/'"},
        {"x SUB\\ \\", "x 'sub/' '" + root + "/'"},
        {"x A:\\NEW\\", "x '" + root + "/new/'"},
        {"x MEMO.TXT\\ NOSUCH\\DEEP\\", "x MEMO.TXT\\ NOSUCH\\DEEP\\"},
        {"cp MEMO.TXT SUB\\NEW.TXT", "cp 'memo.txt' 'sub/new.txt'"},
        {"cp MEMO.TXT A:\\SUB\\NEW.TXT", "cp 'memo.txt' '" + root + "/sub/new.txt'"},
        {"cp MEMO.TXT NOSUCH\\NEW.TXT", "cp 'memo.txt' NOSUCH\\NEW.TXT"},
        {"cat NOSUCH.TXT", "cat NOSUCH.TXT"},
        {"cat Q:\\X.TXT", "cat Q:\\X.TXT"},
        {"cat . ..", "cat . .."},
        {"echo hi | tr h H", "echo hi | tr h H"},
        {"cat MEMO.TXT|tr a b>OUT.TXT", "cat 'memo.txt'|tr a b>OUT.TXT"},
        {"cat MEMO.TXT 2>ERR.TXT", "cat 'memo.txt' 2>ERR.TXT"},
        {"cat 2>ERR.TXT<2", "cat 2>ERR.TXT<'2'"},
        {"cat<$(DATE)", "cat<'$(date)'"},
        {"cat $(DATE)>$(TOUC~1", "cat '$(date)'>'$(touch PWNED)'"},
        {"cat $(TOUC~1|wc;cat IT'S.TXT&&cat A&B.TXT&", "cat '$(touch PWNED)'|wc;cat 'it'\\''s.txt'&&cat 'a&b.txt'&"},
        {"cat ABCDEF~1&&wc", "cat 'abcdef~1&'&&wc"},   // "&&" is the operator, not a name's end
        {"(cat A&B.TXT)>>SUB\\NEW.TXT", "(cat 'a&b.txt')>>'sub/new.txt'"},
        {"cat<A:\\SUB\\INNER.C|wc", "cat<'" + root + "/sub/inner.c'|wc"},
        {"ls 2>&1|cat", "ls 2>&1|cat"},
        {"echo \"a>b\\..>c\" 'd|e\\..|f'", "echo \"a>b\\..>c\" 'd|e\\..|f'"},   // no name spans < > | ; "
        {"grep \"MEMO.TXT here\" MEMO.TXT", "grep \"MEMO.TXT here\" 'memo.txt'"},
        {"grep '' MEMO.TXT", "grep '' 'memo.txt'"},
        {"echo $HOME ${MEMO.TXT}", "echo $HOME ${MEMO.TXT}"},
        {"ls /tmp sub/inner.c -l", "ls /tmp sub/inner.c -l"},
        {"cat *.TXT", "cat 'a&b.txt' 'it'\\''s.txt' 'longfilename.txt' 'memo.txt' '\xE3\x83\xA1\xE3\x83\xA2.txt' '\xE8\xA1\xA8.txt'"},
        {"cat A:\\SUB\\*.*", "cat '" + root + "/sub/inner.c'"},
        {"cat SUB\\I?NER.*", "cat 'sub/inner.c'"},
        {"cat *.XYZ", "cat *.XYZ"},
        {"cat \x83\x81\x83\x82.TXT", "cat '\xE3\x83\xA1\xE3\x83\xA2.txt'"},
        {"cat \x95\x5C.TXT", "cat '\xE8\xA1\xA8.txt'"},
        {"echo \x83\x81 \xB1", "echo \xE3\x83\xA1 \xEF\xBD\xB1"},
        // A drive path glued to a switch stays one word with the switch.
        {"DIET -ra -oA:\\SUB\\ MEMO.TXT", "DIET -ra -o'" + root + "/sub/' 'memo.txt'"},
        {"x -oA:\\NEW\\ /dA:\\SUB\\INNER.C -A:MEMO.TXT", "x -o'" + root + "/new/' /d'" + root + "/sub/inner.c' -'" + root + "/memo.txt'"},
        {"x -oQ:\\OUT\\ -o A:\\SUB\\", "x -oQ:\\OUT\\ -o '" + root + "/sub/'"},
        {"x -o-A:\\SUB\\ --A:\\SUB\\", "x -o-A:\\SUB\\ --A:\\SUB\\"},
        // A destination glued to a quoted member: one word for the shell.
        {"x A:\\SUB\\\"NEW.TXT\"", "x '" + root + "/sub/'\"NEW.TXT\""},
        {"x A:\\NEW\\\"NEW.TXT\" \"Q\"A:\\SUB\\ SUB\\INNER.C\"X\"", "x '" + root + "/new/'\"NEW.TXT\" \"Q\"A:\\SUB\\ 'sub/inner.c'\"X\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host_of(c.dos), c.host) << c.dos;
}

TEST_F(CommandInterpreter, HostNamesReachTheProgramExactlyWhateverTheirCharacters) {
    // é and è have no Shift-JIS form; 〜 (U+301C) has one that converts back to another
    // character; 表 and メモ have theirs; an emoji has none; a lone byte of no character.
    const std::vector<std::string> names = {"caf\xC3\xA9.txt", "caf\xC3\xA8 \xE3\x80\x9C.txt", "\xE8\xA1\xA8\xE3\x83\xA1\xE3\x83\xA2",
                                            "\xF0\x9F\x98\x80 $(x)", "a\xE9" "b"};
    StandInPrograms programs;
    programs.add_recorder("args");
    std::string line = "args";
    for (const std::string& name : names) {
        const std::string spelt = dos_spelling_of_host_text(name);
        char quoted[200];
        ASSERT_TRUE(quote_argument(spelt.c_str(), quoted, sizeof quoted)) << name;
        line += std::string(" ") + quoted;
    }
    EXPECT_EQ(dos_spelling_of_host_text("\xE8\xA1\xA8"), "\x95\x5C") << "a character of Shift-JIS stays Shift-JIS";
    ASSERT_EQ(dos_run_command(line.c_str()), DOS_OK);
    EXPECT_EQ(programs.arguments("args"), names);
    // Spelt bytes that are no character's, or no hex, are refused with the line.
    std::string host_line;
    EXPECT_EQ(host_command_line("echo \x1F" "41\x1F", host_line), DOS_ERR_BAD_FORMAT);
    EXPECT_EQ(host_command_line("echo \x1F" "C3A\x1F", host_line), DOS_ERR_BAD_FORMAT);
    EXPECT_EQ(host_command_line("echo \x1F" "C3A9", host_line), DOS_ERR_BAD_FORMAT);
}

TEST_F(CommandInterpreter, RelativePathsFromASubdirectory) {
    ASSERT_EQ(dos_change_directory("A:\\SUB"), DOS_OK);
    EXPECT_EQ(host_of("cat INNER.C ..\\MEMO.TXT"), "cat 'inner.c' '" + drive.root() + "/memo.txt'");
    EXPECT_EQ(host_of("cat MEMO.TXT"), "cat MEMO.TXT");
}

TEST_F(CommandInterpreter, TextWithoutUtf8FormIsRefused) {
    std::string host_line;
    EXPECT_EQ(host_command_line("echo \x81", host_line), DOS_ERR_BAD_FORMAT);
    // 0xF1 is no lead byte here: it may not take the escaping backslash with it.
    char quoted[20];
    ASSERT_TRUE(quote_argument("\xF1$(touch PWNED)", quoted, sizeof quoted));
    EXPECT_EQ(host_command_line((std::string("echo ") + quoted).c_str(), host_line), DOS_ERR_BAD_FORMAT);
    StandInPrograms programs;
    programs.add_recorder("args");
    EXPECT_EQ(dos_run_command("args \x81"), DOS_ERR_BAD_FORMAT);
    EXPECT_FALSE(programs.ran("args"));
}

TEST_F(CommandInterpreter, NamesFromTheListingReachTheProgramWholeAndRunNothing) {
    StandInPrograms programs;
    programs.add_recorder("args");
    ASSERT_EQ(dos_run_command("args $(TOUC~1 A_B~1 IT'S.TXT A&B.TXT"), DOS_OK);
    const std::vector<std::string> expected = {"$(touch PWNED)", "a;b", "it's.txt", "a&b.txt"};
    EXPECT_EQ(programs.arguments("args"), expected);
    EXPECT_FALSE(drive.exists("PWNED"));
    EXPECT_FALSE(drive.exists("b"));
    EXPECT_EQ(programs.child_log(), "");
}

TEST_F(CommandInterpreter, NamesNextToShellOperatorsRunNothing) {
    StandInPrograms programs;
    programs.add_recorder("args");
    ASSERT_EQ(dos_run_command("cat<$(DATE)"), DOS_OK);
    ASSERT_EQ(dos_run_command("args $(TOUC~1;args IT'S.TXT|cat"), DOS_OK);
    EXPECT_EQ(programs.child_log(), "listed\n");
    EXPECT_EQ(programs.arguments("args"), std::vector<std::string>{"it's.txt"});
    EXPECT_FALSE(drive.exists("PWNED"));
}

TEST_F(CommandInterpreter, QuotedArgumentsReachTheProgramAsTheyAre) {
    StandInPrograms programs;
    programs.add_recorder("args");
    struct Case {
        const char* text;   // Shift-JIS
        const char* argument;
    };
    const Case cases[] = {
        {"$(touch PWNED)", "$(touch PWNED)"},
        {"`touch PWNED` $HOME ${X-y}", "`touch PWNED` $HOME ${X-y}"},
        {"it's \"odd\"", "it's \"odd\""},
        {"back\\slash\\", "back\\slash\\"},
        {"\\\"; touch PWNED; \"", "\\\"; touch PWNED; \""},
        {"*.TXT  a|b>c", "*.TXT  a|b>c"},
        {"MEMO.TXT", "MEMO.TXT"},
        {"\x95\x5C\x83\x60", "\xE8\xA1\xA8\xE3\x83\x81"},   // trail bytes 0x5C and 0x60
    };
    for (const Case& c : cases) {
        char quoted[200];
        ASSERT_TRUE(quote_argument(c.text, quoted, sizeof quoted)) << c.text;
        ASSERT_EQ(dos_run_command((std::string("args ") + quoted + " MEMO.TXT").c_str()), DOS_OK) << quoted;
        EXPECT_EQ(programs.arguments("args"), (std::vector<std::string>{c.argument, "memo.txt"})) << quoted;
    }
    EXPECT_FALSE(drive.exists("PWNED"));
    EXPECT_EQ(programs.child_log(), "");
    char small[6];
    EXPECT_FALSE(quote_argument("a$b", small, sizeof small));
    EXPECT_STREQ(small, "");
    EXPECT_TRUE(quote_argument("a$", small, sizeof small));
    EXPECT_STREQ(small, "\"a\\$\"");
}

TEST_F(CommandInterpreter, TypedPipesRedirectionsAndTheEnvironment) {
    StandInPrograms programs;
    setenv("COMSPEC", "A:\\COMMAND.COM", 1);
    ASSERT_EQ(dos_run_command("echo hi | tr h H"), DOS_OK);
    ASSERT_EQ(dos_run_command("echo ${COMSPEC-none}; pwd"), DOS_OK);
    ASSERT_EQ(dos_run_command("wc -c"), DOS_OK);   // standard input is empty
    ASSERT_EQ(dos_run_command("cat MEMO.TXT >COPY.TXT"), DOS_OK);
    unsetenv("COMSPEC");
    EXPECT_EQ(programs.child_log(), "Hi\nnone\n" + drive.root() + "\n0\n");
    EXPECT_EQ(drive.read_file("COPY.TXT"), "memo");
}

TEST_F(CommandInterpreter, RunsInTheCurrentDirectory) {
    StandInPrograms programs;
    ASSERT_EQ(dos_change_directory("A:\\SUB"), DOS_OK);
    ASSERT_EQ(dos_run_command("pwd; ls"), DOS_OK);
    EXPECT_EQ(programs.child_log(), drive.root() + "/sub\ninner.c\n");
}

// Records the order of the hand-over of the terminal and the child's run.
class HandOverFrontend : public Frontend {
public:
    explicit HandOverFrontend(std::string marker) : marker_(std::move(marker)) {}
    void release_terminal() override { events += ran() ? "release-after " : "release "; }
    void take_terminal() override { events += ran() ? "take" : "take-before"; }
    std::string events;

private:
    bool ran() const {
        struct stat st {};
        return stat(marker_.c_str(), &st) == 0;
    }
    std::string marker_;
};

TEST_F(CommandInterpreter, TerminalIsLentAroundTheChild) {
    StandInPrograms programs;
    HandOverFrontend frontend_in_use(drive.host("MARK"));
    set_frontend(&frontend_in_use);
    ASSERT_EQ(dos_run_command("touch MARK"), DOS_OK);
    set_frontend(nullptr);
    EXPECT_EQ(frontend_in_use.events, "release take");
}

volatile sig_atomic_t interrupts_here = 0;
void count_interrupt(int) { interrupts_here = interrupts_here + 1; }

TEST_F(CommandInterpreter, TheChildHasAProcessGroupOfItsOwnThatTheInterruptKeysReach) {
    StandInPrograms programs;
    std::signal(SIGINT, count_interrupt);
    std::signal(SIGQUIT, count_interrupt);
    interrupts_here = 0;
    // Field 5 of /proc/PID/stat is the process group. kill 0 is what the terminal's keys do
    // to the foreground group.
    ASSERT_EQ(dos_run_command("echo $$ $(cut -d' ' -f5 /proc/$$/stat); kill -QUIT 0; kill -INT 0; echo not reached"),
              DOS_OK);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
    std::string shell;
    std::string group;
    std::istringstream(programs.child_log()) >> shell >> group;
    EXPECT_EQ(group, shell);
    EXPECT_NE(group, std::to_string(getpgrp()));
    EXPECT_EQ(programs.child_log().find("not reached"), std::string::npos);
    EXPECT_EQ(interrupts_here, 0);
}

TEST_F(CommandInterpreter, ReturnCodeOfTheChild) {
    StandInPrograms programs;
    programs.add("crash", "kill -SEGV $$");
    struct Case {
        const char* line;
        ChildEnd end;
        int code;
    };
    const Case cases[] = {
        {"true", ChildEnd::Normal, 0},
        {"exit 3", ChildEnd::Normal, 3},
        {"no-such-program-here", ChildEnd::Normal, 127},
        {"MEMO.TXT", ChildEnd::Normal, 126},   // not executable
        {"kill -TERM $$", ChildEnd::Signal, SIGTERM},
        {"crash", ChildEnd::Signal, SIGSEGV},   // the shell reports 128 + 11
    };
    for (const Case& c : cases) {
        ASSERT_EQ(dos_run_command(c.line), DOS_OK) << c.line;
        const DosReturnCode r = dos_get_return_code();
        EXPECT_EQ(r.end, c.end) << c.line;
        EXPECT_EQ(r.code, c.code) << c.line;
    }
}

}  // namespace
