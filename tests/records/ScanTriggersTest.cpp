// The scanner's trigger logic as tables of key and byte sequences: which records are requested,
// with which code and trigger code, and what stays in the scan buffer. Then scans and placement
// records sent at the same moment through the real record log.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CaseNames.h"
#include "RecordTestSupport.h"
#include "device/scanner/UsKeyboard.h"
#include "device/scanner/VirtualKeys.h"
#include "grid/ColorGrid.h"
#include "params/CRegEditClass.h"
#include "records/RecordLog.h"
#include "records/scanner/ScanTriggers.h"

namespace zx::test {
namespace {

// One captured record request. The defaulted equality lets EXPECT_EQ compare whole request
// vectors, and the printer shows a failure as the quoted code with the trigger in hex, for example
// "12"/0x100.
struct Request {
    std::string code;
    std::uint32_t trigger;
    friend bool operator==(const Request&, const Request&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Request& r) {
        return out << '"' << r.code << "\"/0x" << std::hex << r.trigger << std::dec;
    }
};

// Keeps every request in arrival order, with no filtering. Tests can then check the exact sequence
// and count, including requests whose code is empty.
class RequestList : public RecordRequester {
  public:
    void RequestRecord(std::string_view code, std::uint32_t trigger) override {
        requests.push_back({std::string(code), trigger});
    }
    std::vector<Request> requests;
};

// Keys of a US keyboard written as text: a character types itself; "{ENTER}", "{TAB}", "{ESC}",
// "{LF}" are those keys, "{KP5}" the keypad's 5, "{;}" the semicolon key (a punctuation key).
std::vector<ScannerKey> Keys(std::string_view text) {
    // Builds the key sequence one entry at a time. A brace group turns into one key, and each
    // other character turns into one key.
    std::vector<ScannerKey> keys;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{') {
            // The name runs from the '{' to the next '}'. Setting i to that brace makes the loop's
            // ++i resume after it. Because the search starts after '{', "{;}" yields the name ";".
            const std::size_t end = text.find('}', i + 1);
            const std::string_view name = text.substr(i + 1, end - i - 1);
            i = end;
            if (name == "ENTER") keys.push_back({vk::kReturn, '\r'});
            if (name == "TAB") keys.push_back({vk::kTab, '\t'});
            if (name == "ESC") keys.push_back({vk::kEscape, '\x1b'});
            if (name == "LF") keys.push_back({vk::kLineFeed, '\n'});
            if (name == ";") keys.push_back({vk::kOem1, ';'});
            // The digit after "KP" is an offset from kNumpad0, and the character is that digit.
            // For example, "{KP5}" gives kNumpad0 + 5 with character '5'.
            if (name.starts_with("KP"))
                keys.push_back({vk::kNumpad0 + static_cast<std::uint32_t>(name[2] - '0'), name[2]});
            continue;
        }
        // A lowercase letter sends the uppercase ASCII code as its virtual key but keeps its own
        // character. For example, 'x' gives key 0x58 with 'x', which lets the tables check that
        // case survives.
        if (c >= 'a' && c <= 'z') {
            keys.push_back({static_cast<std::uint32_t>(c - 'a' + 'A'), c});
        } else if (const std::optional<ScannerKey> key = UsKeyForCharacter(c); key && !std::isalnum(c)) {
            keys.push_back(*key);  // punctuation: the key it sits on
        } else {
            // Digits, capitals and characters with no US key use their own byte as the virtual
            // key. For example, '1' gives 0x31 and 'A' gives 0x41.
            keys.push_back({static_cast<std::uint32_t>(static_cast<unsigned char>(c)), c});
        }
    }
    return keys;
}

// Watch sends the whole ScannerKey to OnWatchedKey. Focus sends the virtual key and the character
// separately to OnFocusKeyDown.
enum class Path { Watch, Focus };

// One table row. The settings edit applies to default ScannerSettings, and the keys use the Keys
// notation. The row gives the requests expected in order and the text expected in the scan buffer
// afterwards.
struct KeyCase {
    const char* name;
    Path path;
    std::function<void(ScannerSettings&)> settings;
    std::string keys;
    std::vector<Request> records;
    std::string left;  // the scan buffer afterwards
};

// Starts from default-constructed settings and applies the edit only if one is given, so an empty
// function means the defaults.
ScannerSettings With(const std::function<void(ScannerSettings&)>& edit) {
    ScannerSettings s;
    if (edit) edit(s);
    return s;
}

// Leaves every setting at its default. The table shows that the default trigger requests a record
// once seven digits are in the buffer.
const auto kDefaults = [](ScannerSettings&) {};
// Makes an edit that switches to control-key triggering with the given connection, HID mode and
// flag set. The inner lambda captures by value, so it stays valid after kControl returns.
const auto kControl = [](std::int32_t connect, std::int32_t mode, std::int32_t flags) {
    return [=](ScannerSettings& s) {
        s.ConnectType = connect;
        s.HIDMode = mode;
        s.TriggerType = scanner::kTriggerControl;
        s.TriggerFlag = flags;
    };
};
// Changes only the HID mode to focus and keeps the default expression trigger.
const auto kFocusText = [](ScannerSettings& s) { s.HIDMode = scanner::kKeyboardFocus; };

class KeyTriggers : public ::testing::TestWithParam<KeyCase> {};

// Each case gets a fresh buffer and request list. Settings are applied before the first key, and
// the keys then go one by one down the case's path.
TEST_P(KeyTriggers, RequestRecordsAndKeepTheRest) {
    const KeyCase& c = GetParam();
    ScanBuffer buffer;
    RequestList list;
    ScanTriggers triggers(buffer, list);
    triggers.ApplySettings(With(c.settings));
    for (const ScannerKey& key : Keys(c.keys)) {
        if (c.path == Path::Watch) {
            triggers.OnWatchedKey(key);
        } else {
            triggers.OnFocusKeyDown(key.virtualKey, key.character);
        }
    }
    // The requests are compared in order, so an extra, missing or reordered request fails the
    // case.
    EXPECT_EQ(list.requests, c.records);
    EXPECT_EQ(buffer.Text(), c.left);
}

// 256 letters that never satisfy the default expression. They fill the buffer exactly to the point
// where the table expects it to empty.
const std::string k256Letters(256, 'x');

// Worked buffer cases. TenDigits: the seventh digit fires "1234567" and empties the buffer,
// leaving "890". DigitsBeforeTheEmptying: 252 'x' plus "1234567" puts '4' at character 256. The
// buffer empties there, so "567" remains and seven digits never sit together. NoConnection: Enter
// still requests 0x100, but with an empty code. SpaceFires: the space request sends "12" and only
// then appends the space, leaving " 3". With both CrLf and Cr flags, one Enter on the watch path
// gives two requests, and the second has an empty code.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTriggers,
    ::testing::Values(
        KeyCase{
            "SevenDigitsMatchTheDefaultExpression", Path::Watch, kDefaults, "1234567", {{"1234567", 0}}, ""},
        KeyCase{
            "TenDigitsRecordTheirFirstSeven", Path::Watch, kDefaults, "1234567890", {{"1234567", 0}}, "890"},
        KeyCase{"MatchAnywhereInTheBuffer", Path::Watch, kDefaults, "ab 1234567", {{"ab 1234567", 0}}, ""},
        KeyCase{"The256thCharacterEmptiesTheBuffer", Path::Watch, kDefaults, k256Letters, {}, ""},
        KeyCase{"The257thCharacterStartsAgain", Path::Watch, kDefaults, k256Letters + "ab", {}, "ab"},
        KeyCase{"DigitsBeforeTheEmptyingAreLost",
                Path::Watch,
                kDefaults,
                std::string(252, 'x') + "1234567",
                {},
                "567"},
        KeyCase{"ShiftedLettersKeepTheirCase",
                Path::Watch,
                [](ScannerSettings& s) { s.TriggerString = "AB\\d+C"; },
                "xAB12C",
                {{"xAB12C", 0}},
                ""},
        // Serial numbers are recorded as scanned, on both keyboard paths.
        KeyCase{"PunctuationKeysAddTheirCharactersWhenWatched",
                Path::Watch,
                kControl(scanner::kConnectKeyboard, scanner::kKeyboardWatch, scanner::kFlagCrLf),
                "AB:C/D?12{ENTER}",
                {{"AB:C/D?12", 0x100}},
                ""},
        KeyCase{"PunctuationAndCaseKeptInFocus",
                Path::Focus,
                kControl(scanner::kConnectKeyboard, scanner::kKeyboardFocus, scanner::kFlagCrLf),
                "SN-20/24.x{;}{ENTER}",
                {{"SN-20/24.x;", 0x100}},
                ""},
        KeyCase{"KeypadDigitsAddTheirDigitsWhenWatched",
                Path::Watch,
                kDefaults,
                "{KP1}{KP2}{KP3}4567",
                {{"1234567", 0}},
                ""},
        KeyCase{"AnInvalidExpressionNeverFires",
                Path::Watch,
                [](ScannerSettings& s) { s.TriggerString = "(\\d{7}"; },
                "1234567{ENTER}",
                {},
                "1234567"},
        KeyCase{"CrLfAndCrFlagsOneEnterTwoRecordsWhenWatched",
                Path::Watch,
                kControl(scanner::kConnectKeyboard, scanner::kKeyboardWatch,
                         scanner::kFlagCrLf | scanner::kFlagCr),
                "12ab{ENTER}",
                {{"12ab", 0x100}, {"", 0x200}},
                ""},
        KeyCase{"EveryFlagInOrderWhenWatched",
                Path::Watch,
                kControl(scanner::kConnectKeyboard, scanner::kKeyboardWatch, 0xF),
                "12{TAB}3 4{ENTER}",
                {{"12", 0x400}, {"3", 0x800}, {" 4", 0x100}, {"", 0x200}},
                ""},
        KeyCase{"SpaceFiresBeforeItIsAppendedWhenWatched",
                Path::Watch,
                kControl(scanner::kConnectKeyboard, scanner::kKeyboardWatch, scanner::kFlagSpace),
                "12 3",
                {{"12", 0x800}},
                " 3"},
        KeyCase{"NoConnectionEnterStillRecordsWithoutCode",
                Path::Watch,
                kControl(scanner::kConnectNone, scanner::kKeyboardWatch, scanner::kFlagCrLf),
                "123{ENTER}",
                {{"", 0x100}},
                ""},
        KeyCase{"ComScannerKeysAddNothingWhenWatched",
                Path::Watch,
                kControl(scanner::kConnectSerialPort, scanner::kKeyboardWatch, scanner::kFlagCrLf),
                "12{ENTER}",
                {{"", 0x100}},
                ""},
        KeyCase{"FocusModeIgnoresWatchedKeys",
                Path::Watch,
                kControl(scanner::kConnectKeyboard, scanner::kKeyboardFocus, scanner::kFlagCrLf),
                "12{ENTER}",
                {},
                ""},
        KeyCase{"FocusSevenDigits", Path::Focus, kFocusText, "1234567", {{"1234567", 0}}, ""},
        KeyCase{"FocusLettersKeepTheirCase",
                Path::Focus,
                [](ScannerSettings& s) {
                    // The focus path stores each character as it was passed, 'a' and then 'B'. The
                    // request therefore carries "aB1" with its case intact.
                    s.HIDMode = scanner::kKeyboardFocus;
                    s.TriggerString = "aB\\d";
                },
                "aB1",
                {{"aB1", 0}},
                ""},
        KeyCase{"FocusKeypadDigitsArriveAsDigits",
                Path::Focus,
                kControl(scanner::kConnectKeyboard, scanner::kKeyboardFocus, scanner::kFlagCrLf),
                "{KP1}{KP2}{KP3}{ENTER}",
                {{"123", 0x100}},
                ""},
        KeyCase{"FocusEnterOnlyTheCrLfFlag",
                Path::Focus,
                kControl(scanner::kConnectKeyboard, scanner::kKeyboardFocus,
                         scanner::kFlagCrLf | scanner::kFlagCr),
                "12{ENTER}",
                {{"12", 0x100}},
                ""},
        KeyCase{"FocusLineFeedKeyFiresTheCrFlag",
                Path::Focus,
                kControl(scanner::kConnectKeyboard, scanner::kKeyboardFocus, scanner::kFlagCr),
                "12{LF}",
                {{"12", 0x200}},
                ""},
        KeyCase{"FocusTabAndSpaceCarryTheCrLfCode",
                Path::Focus,
                kControl(scanner::kConnectKeyboard, scanner::kKeyboardFocus,
                         scanner::kFlagTab | scanner::kFlagSpace),
                "1{TAB}2 ",
                {{"1", 0x100}, {"2 ", 0x100}},
                ""},
        KeyCase{"FocusEscapeEmptiesTheBuffer", Path::Focus, kFocusText, "123{ESC}4567", {}, "4567"},
        KeyCase{"FocusKeysIgnoredWhenWatching", Path::Focus, kDefaults, "1234567{ENTER}", {}, ""}),
    [](const auto& param) { return std::string(param.param.name); });

// Runs with default settings. OnFocusKeyDown returns true for the keys the window must not
// receive: Tab, Enter, Escape and Space. It returns false for line feed, digits, letters, the
// keypad and F1.
TEST(FocusKeys, TabEnterEscapeAndSpaceNeverReachTheWindow) {
    ScanBuffer buffer;
    RequestList list;
    ScanTriggers triggers(buffer, list);
    for (const std::uint32_t key : {vk::kTab, vk::kReturn, vk::kEscape, vk::kSpace})
        EXPECT_TRUE(triggers.OnFocusKeyDown(key)) << key;
    for (const std::uint32_t key : {vk::kLineFeed, vk::kDigit0, vk::kLetterA, vk::kNumpad0, vk::kF1})
        EXPECT_FALSE(triggers.OnFocusKeyDown(key)) << key;
    // The character check differs from the key check. The Tab key is swallowed, but the tab
    // character 0x09 is not. Line feed and '1' pass through in both checks.
    for (const std::uint32_t character : {0x0Du, 0x1Bu, 0x20u})
        EXPECT_TRUE(ScanTriggers::SwallowsFocusCharacter(character));
    for (const std::uint32_t character : {0x09u, 0x0Au, 0x31u})
        EXPECT_FALSE(ScanTriggers::SwallowsFocusCharacter(character));
}

// Batches reach OnSerialData one call each, in order. The expected requests are listed in order.
struct SerialCase {
    const char* name;
    std::function<void(ScannerSettings&)> settings;
    std::vector<std::string> batches;
    std::vector<Request> records;
};

// A serial connection with the default expression trigger.
const auto kSerialText = [](ScannerSettings& s) { s.ConnectType = scanner::kConnectSerialPort; };
// A serial connection in watch mode, using control-character triggers with the given flags.
const auto kSerialControl = [](std::int32_t flags) {
    return kControl(scanner::kConnectSerialPort, scanner::kKeyboardWatch, flags);
};

class SerialTriggers : public ::testing::TestWithParam<SerialCase> {};

// Each batch is judged without any text from earlier batches.
TEST_P(SerialTriggers, JudgeEachBatchOnItsOwn) {
    const SerialCase& c = GetParam();
    ScanBuffer buffer;
    RequestList list;
    ScanTriggers triggers(buffer, list);
    triggers.ApplySettings(With(c.settings));
    for (const std::string& batch : c.batches) triggers.OnSerialData(batch);
    EXPECT_EQ(list.requests, c.records);
    // The serial path never writes to the shared keyboard buffer, so the buffer must still be
    // empty after any batch.
    EXPECT_EQ(buffer.Text(), "");  // the COM path keeps its own text
}

// Worked batch cases. On the serial path, the code is the whole batch with its CR and LF kept.
// SplitCodeControl: only "4567\r" holds a CR, so it is requested alone, and "123" is lost.
// SplitCodeTextMatch: neither batch holds seven digits. NulEndsTheBatch: only "12" counts.
// OnlyTheFirst1023Bytes: the digits sit beyond byte 1023, so nothing matches. EveryFlagInOrder:
// one batch holding CR, tab and space gives four requests, and only the first carries the code.
INSTANTIATE_TEST_SUITE_P(
    Batches, SerialTriggers,
    ::testing::Values(
        SerialCase{
            "CodeWithCrLf", kSerialControl(scanner::kFlagCrLf), {"1234567\r\n"}, {{"1234567\r\n", 0x100}}},
        SerialCase{"CrLfAndCrFlagsTwoRecords",
                   kSerialControl(scanner::kFlagCrLf | scanner::kFlagCr),
                   {"12\r"},
                   {{"12\r", 0x100}, {"", 0x200}}},
        SerialCase{"EveryFlagInOrder",
                   kSerialControl(0xF),
                   {"1 2\t3\r"},
                   {{"1 2\t3\r", 0x100}, {"", 0x200}, {"", 0x400}, {"", 0x800}}},
        SerialCase{"SplitCodeControlRecordsTheSecondPart",
                   kSerialControl(scanner::kFlagCrLf),
                   {"123", "4567\r"},
                   {{"4567\r", 0x100}}},
        SerialCase{"SplitCodeTextMatchNeverMatches", kSerialText, {"123", "4567\r"}, {}},
        SerialCase{"TextMatchSendsTheWholeBatch", kSerialText, {"AB1234567\r\n"}, {{"AB1234567\r\n", 0}}},
        SerialCase{"NulEndsTheBatch",
                   kSerialText,
                   {std::string("12\0"
                                "34567890",
                                11)},
                   {}},
        SerialCase{
            "NulEndsTheBatchBeforeItsCr", kSerialControl(scanner::kFlagCrLf), {std::string("12\0\r", 4)}, {}},
        SerialCase{"OnlyTheFirst1023BytesCount", kSerialText, {std::string(1023, 'x') + "1234567"}, {}},
        SerialCase{"KeyboardScannerIgnoresThePort", kDefaults, {"1234567\r\n"}, {}},
        SerialCase{"InvalidExpressionNeverFires",
                   [](ScannerSettings& s) {
                       // The expression "[0-9" does not compile. It must request nothing, even for
                       // a batch of seven digits followed by CR LF.
                       s.ConnectType = scanner::kConnectSerialPort;
                       s.TriggerString = "[0-9";
                   },
                   {"1234567\r\n"},
                   {}}),
    [](const auto& param) { return std::string(param.param.name); });

// An expression that does not compile reports an error. The error starts with a fixed CR LF prefix
// and label, and some detail follows.
TEST(TriggerExpression, InvalidExpressionsExplainThemselves) {
    const TriggerExpression bad("(\\d{7}");
    EXPECT_FALSE(bad.Valid());
    // rfind with position 0 is a starts-with check.
    EXPECT_EQ(bad.Error().rfind("\r\n错误的正则表达式:", 0), 0u);
    EXPECT_GT(bad.Error().size(), std::string("\r\n错误的正则表达式:").size());
    // "RU-1234" fails because \d{3}$ allows exactly three digits between the hyphen and the end.
    const TriggerExpression good("^\\w+-\\d{3}$");
    EXPECT_TRUE(good.Valid());
    EXPECT_TRUE(good.Error().empty());
    EXPECT_TRUE(good.FoundIn("RU-123"));
    EXPECT_FALSE(good.FoundIn("RU-1234"));
}

// Counts what is asked of the record log, by kind, before passing it on.
class CountingLog : public RecordRequester {
  public:
    // Wraps the real record log. The log must outlive this wrapper, because only a reference is
    // kept.
    explicit CountingLog(RecordRequester& log) : log_(log) {}
    void RequestRecord(std::string_view code, std::uint32_t trigger) override {
        (trigger == kPlacementTrigger ? placements : scans)++;
        log_.RequestRecord(code, trigger);
    }
    // Atomic because the scanning thread and the placement thread both call RequestRecord at the
    // same time.
    std::atomic<int> placements{0};
    std::atomic<int> scans{0};

  private:
    RecordRequester& log_;
};

// A real record log in a temporary folder, fed by two threads at once. Every request must produce
// exactly one record with its own counter, and no record may carry a mixed or repeated code.
TEST(ScansAndPlacements, EveryRequestIsRecordedOnceWhenBothArriveTogether) {
    TempFolder folder;
    CRegEditClass store{QString::fromStdString((folder.path() / "Zentrix2.ini").string())};
    grid::CColorGrid grid;
    // The grid is judged first, so every record has a PASS verdict to store.
    JudgeOnePassingNode(grid);
    ASSERT_EQ(grid.GetVerdict(), "PASS");
    CountingTone tone;
    RecordingEvents events;
    RecordLog log(grid, store, tone, &events);
    ScannerSettings settings;
    settings.FilenameFormatString = "shared";
    settings.TestRawdata = 0;
    log.ApplySettings(settings);
    log.SetBaseFolder(folder.path());
    CountingLog counting(log);
    ScanBuffer buffer;
    // Default trigger settings, which request a record once seven digits are typed.
    ScanTriggers triggers(buffer, counting);

    // The codes are 1000000 to 1000149, each seven digits long.
    constexpr int kCodes = 150;
    std::atomic<bool> scanning{true};
    std::thread scanner([&] {
        for (int i = 0; i < kCodes; ++i)
            for (const ScannerKey& key : Keys(std::to_string(1000000 + i))) triggers.OnWatchedKey(key);
        scanning = false;
    });
    // What a placement record does: the request, then the half-typed code is dropped.
    std::thread placements([&] {
        // Keeps placing until the scanner thread finishes. The number of placements therefore
        // depends on timing, and the test only requires at least one.
        while (scanning) {
            counting.RequestRecord({}, kPlacementTrigger);
            // The clear races with the scanner's keys. A code caught half-typed is dropped, so
            // there can be fewer than 150 scan records.
            buffer.Clear();
        }
    });
    scanner.join();
    placements.join();

    const std::vector<nlohmann::json> records = events.Named("record");
    // Every request produced one record event, none merged or lost.
    ASSERT_EQ(records.size(), static_cast<std::size_t>(counting.scans + counting.placements));
    EXPECT_GT(counting.scans, 0);
    EXPECT_GT(counting.placements, 0);
    std::set<std::string> codes;
    std::set<int> counters;
    int scanRecords = 0;
    for (const nlohmann::json& record : records) {
        // Counters are collected for every record, placements included. The check below requires
        // them all to differ.
        counters.insert(record["counter"].get<int>());
        const std::string code = record["scanner"];
        // Placement records carry an empty scanner code.
        if (record["trigger"] == kPlacementTrigger) {
            EXPECT_EQ(code, "");
            continue;
        }
        ++scanRecords;
        // A whole code typed by the scanner, never parts of two, never twice.
        EXPECT_EQ(code.size(), 7u) << code;
        EXPECT_GE(std::stoi(code), 1000000);
        EXPECT_TRUE(codes.insert(code).second) << code;
    }
    // The log recorded as many scans as were requested.
    EXPECT_EQ(scanRecords, counting.scans);
    EXPECT_EQ(counters.size(), records.size());
    // The stored counter ends at the number of records, so it advanced once per record.
    EXPECT_EQ(log.Settings().CounterNum, static_cast<std::int32_t>(records.size()));
}

}  // namespace
}  // namespace zx::test
