// Keys of one keyboard as the trigger logic receives them: Linux key codes through the
// keyboard's own XKB state (US layout unless said), and the US keys that type each character.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <string>
#include <vector>

#include "device/scanner/EvdevKeyMap.h"
#include "device/scanner/UsKeyboard.h"
#include "device/scanner/VirtualKeys.h"
#include "device/scanner/XkbKeyTranslator.h"

namespace zx::test {
namespace {

// A key event: the code, pressed (true) or released (false).
struct Stroke {
    unsigned code;
    bool down;
};

// The strokes are fed in order. `keyDowns` lists what each key-down must return; key-ups return
// nothing that is checked.
struct TranslationCase {
    const char* name;
    const char* layout;
    bool numLock;
    std::vector<Stroke> strokes;
    std::vector<ScannerKey> keyDowns;  // what each key-down delivered, in order
};

class KeyTranslation : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(KeyTranslation, DeliversTheKeyAndItsCharacter) {
    const TranslationCase& c = GetParam();
    XkbKeyTranslator keys(c.layout);
    // Num Lock comes from the case; the second lock always starts off.
    keys.SetLocks(c.numLock, false);
    std::vector<ScannerKey> delivered;
    for (const Stroke& stroke : c.strokes) {
        if (stroke.down) {
            // Only key-downs are recorded. Key-ups still go to the translator because they change
            // its modifier state.
            delivered.push_back(keys.KeyDown(stroke.code));
        } else {
            keys.KeyUp(stroke.code);
        }
    }
    EXPECT_EQ(delivered, c.keyDowns);
}

// Press gives a key-down and its key-up; Join concatenates stroke lists in the order given.
const auto Press = [](unsigned code) { return std::vector<Stroke>{{code, true}, {code, false}}; };
std::vector<Stroke> Join(std::initializer_list<std::vector<Stroke>> parts) {
    std::vector<Stroke> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Each expected key pairs the virtual key with the character typed, or with none for modifier and
// lock keys. After Shift is released, KEY_2 types '2' again, so the release is tracked. Without
// Num Lock, the keypad 1 reports End with no character. Under "de", KEY_Y keeps the virtual key
// 'Y' yet types 'z', so the virtual key follows the key's position while the character follows the
// layout.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslation,
    ::testing::Values(
        TranslationCase{"DigitsAndLetters",
                        "us",
                        false,
                        Join({Press(KEY_1), Press(KEY_A), Press(KEY_Z)}),
                        {{'1', '1'}, {'A', 'a'}, {'Z', 'z'}}},
        TranslationCase{
            "ShiftDigitGivesTheShiftedCharacter",
            "us",
            false,
            {{KEY_LEFTSHIFT, true}, {KEY_2, true}, {KEY_2, false}, {KEY_LEFTSHIFT, false}, {KEY_2, true}},
            {{vk::kShift, std::nullopt}, {'2', '@'}, {'2', '2'}}},
        TranslationCase{"ShiftLetterIsUpperCase",
                        "us",
                        false,
                        {{KEY_RIGHTSHIFT, true}, {KEY_B, true}, {KEY_B, false}, {KEY_RIGHTSHIFT, false}},
                        {{vk::kShift, std::nullopt}, {'B', 'B'}}},
        TranslationCase{"CapsLockKeyLocksUpperCase",
                        "us",
                        false,
                        Join({Press(KEY_CAPSLOCK), Press(KEY_Q)}),
                        {{vk::kCapital, std::nullopt}, {'Q', 'Q'}}},
        TranslationCase{"PunctuationKeysHaveTheirOemCodes",
                        "us",
                        false,
                        Join({Press(KEY_SEMICOLON), Press(KEY_MINUS)}),
                        {{vk::kOem1, ';'}, {vk::kOemMinus, '-'}}},
        TranslationCase{"ControlKeys",
                        "us",
                        false,
                        Join({Press(KEY_ENTER), Press(KEY_TAB), Press(KEY_SPACE), Press(KEY_ESC)}),
                        {{vk::kReturn, '\r'}, {vk::kTab, '\t'}, {vk::kSpace, ' '}, {vk::kEscape, '\x1b'}}},
        TranslationCase{"KeypadDigitsWithNumLock",
                        "us",
                        true,
                        Join({Press(KEY_KP1), Press(KEY_KP0), Press(KEY_KPENTER)}),
                        {{vk::kNumpad0 + 1, '1'}, {vk::kNumpad0, '0'}, {vk::kReturn, '\r'}}},
        TranslationCase{
            "KeypadWithoutNumLockTypesNothing", "us", false, Press(KEY_KP1), {{vk::kEnd, std::nullopt}}},
        TranslationCase{"NumLockKeyTurnsKeypadDigitsOn",
                        "us",
                        false,
                        Join({Press(KEY_NUMLOCK), Press(KEY_KP7)}),
                        {{vk::kNumLock, std::nullopt}, {vk::kNumpad0 + 7, '7'}}},
        TranslationCase{"GermanLayoutSwapsYAndZ",
                        "de",
                        false,
                        Join({Press(KEY_Y), Press(KEY_Z)}),
                        {{'Y', 'z'}, {'Z', 'y'}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(KeyTranslation, UnknownLayoutIsRefused) {
    // A layout that XKB cannot compile must throw on construction.
    EXPECT_THROW(XkbKeyTranslator("no-such-layout"), std::runtime_error);
}

TEST(UsKeys, EveryTypeableCharacterHasTheKeyItSitsOn) {
    // Each character is paired with the virtual key of the US key it sits on. Shifted symbols map
    // to their unshifted key, as '!' to '1', and letters of either case map to the upper-case
    // letter.
    const struct {
        char character;
        std::uint32_t virtualKey;
    } cases[] = {{'7', '7'},           {'k', 'K'},        {'K', 'K'},          {'!', '1'},
                 {')', '0'},           {':', vk::kOem1},  {'"', vk::kOem7},    {'|', vk::kOem5},
                 {'_', vk::kOemMinus}, {' ', vk::kSpace}, {'\r', vk::kReturn}, {'\t', vk::kTab},
                 {'~', vk::kOem3}};
    for (const auto& c : cases) {
        const std::optional<ScannerKey> key = UsKeyForCharacter(c.character);
        ASSERT_TRUE(key) << c.character;
        EXPECT_EQ(key->virtualKey, c.virtualKey) << c.character;
        EXPECT_EQ(key->character, c.character);
    }
    // Line feed and bytes past ASCII have no key, so Enter is typed only for '\r'.
    EXPECT_FALSE(UsKeyForCharacter('\n'));
    EXPECT_FALSE(UsKeyForCharacter('\x80'));
}

}  // namespace
}  // namespace zx::test
