/*
 * Checks how received packets become log entries: RenderPacket over a table of byte strings, all
 * 256 bytes in hex, and ReadBufRxInLog's filtering, placement and release of the next send. Each
 * case starts from a fresh value or rig, so no state carries between rows.
 */
#include "receive/receive_fixture.h"

#include <gtest/gtest.h>

using namespace trelvo;
using namespace trelvo::test;
using namespace std::string_literals;

namespace {

// Fixed local time: with visTime on, every entry starts with " [ 09:07:03:045 < ] ".
const LocalTime kAt{2024, 3, 5, 9, 7, 3, 45, 2};

// std::nullopt in `entry` means RenderPacket gives no entry at all.
TEST(PacketRender, Table) {
    struct Row {
        const char* name;
        std::string bytes;
        RenderMode mode;
        bool visTime;
        std::optional<Bytes> entry;
    };
    const auto A = RenderMode::Ascii, H = RenderMode::Hex;
    // In Ascii, a final CR LF keeps only its CR, inner CRs become CR LF, LFs are dropped and NUL
    // shows as "<NULL>". A packet of nothing but LF bytes, or no bytes at all, gives no entry.
    const Row rows[] = {
        {"hex, no blank at the end", "\x00\x01\x0D"s, H, false, "00 01 0D"},
        {"hex with time stamp", "\x00\x01\x0D"s, H, true, " [ 09:07:03:045 < ] 00 01 0D"},
        {"hex of high bytes", "\x80\xFF\xab"s, H, false, "80 FF AB"},
        {"final CR keeps its CR", "OK\r\n", A, false, "OK\r"},
        {"two lines", "A\rB\r\n", A, false, "A\r\nB\r"},
        {"NUL shown, every byte kept", "A\0B"s, A, false, "A<NULL>B"},
        {"no line end keeps every byte", "ABC", A, false, "ABC"},
        {"one byte", "A", A, false, "A"},
        {"a lone NUL", "\0"s, A, false, "<NULL>"},
        {"LF only gives no entry", "\n\n\n", A, false, std::nullopt},
        {"LF only gives no entry even with time stamp", "\n", A, true, std::nullopt},
        {"LF inside is dropped", "A\nB\nC", A, false, "ABC"},
        {"time stamp, text", "OK\r\n", A, true, " [ 09:07:03:045 < ] OK\r"},
        {"CP1251 bytes pass as they are", "\xC0\xE0\x80\xFF\x98z"s, A, false, "\xC0\xE0\x80\xFF\x98z"s},
        {"nothing", "", A, false, std::nullopt},
        {"a CR alone keeps its CR", "\r", A, false, "\r"},
        {"one byte with time stamp", "A", A, true, " [ 09:07:03:045 < ] A"},
        {"long text, breaks anywhere in its eight-byte words",
         "abcdefg\r\nhijklmn\0opqrstuvwxyz0123\rABCDEFGHIJKLMNO\nPQRSTUVWXYZ\x8A\x8D\x80rest\r\n"s, A, false,
         "abcdefg\r\nhijklmn<NULL>opqrstuvwxyz0123\r\nABCDEFGHIJKLMNOPQRSTUVWXYZ\x8A\x8D\x80rest\r"s},
    };
    // The row's name is printed on failure, so the failing case can be told apart.
    for (const Row& r : rows)
        EXPECT_EQ(RenderPacket(r.bytes, r.mode, r.visTime, kAt), r.entry) << r.name;
}

// 256 bytes at three characters each, less the last blank, give 767 characters; Unhex must give
// every byte back.
TEST(PacketRender, EveryByteInHex) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const auto entry = RenderPacket(all, RenderMode::Hex, false, kAt);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->size(), 256u * 3 - 1);
    EXPECT_EQ(Unhex(*entry), all);
    // Byte 0xC8 starts at offset 0xC8 * 3 = 600.
    EXPECT_EQ(entry->substr(0xC8 * 3, 5), "C8 C9");
}

// The filter is a case-sensitive match on the finished entry, time stamp included. A filtered-out
// packet still releases the next send, but an LF-only packet does not.
TEST(ReadBufRxInLog, FilterPlacementAndAfterAnswer) {
    struct Row {
        const char* name;
        std::string filter;
        bool visTime;
        std::string packet;
        std::vector<Bytes> shown;
        bool afterAnswer;
    };
    const Row rows[] = {
        {"no filter", "", false, "OK\r\n", {"OK\r"}, true},
        {"filter passes", "OK", false, "OK\r\n", {"OK\r"}, true},
        {"filtered out, still releases the next send", "OK", false, "ERR\r\n", {}, true},
        {"case-sensitive", "ok", false, "OK\r\n", {}, true},
        {"the time stamp is part of the entry", "< ]", true, "x\r", {" [ 09:07:03:045 < ] x\r"}, true},
        {"the last character can match", "C", false, "ABC", {"ABC"}, true},
        {"LF only: no entry, no release", "", false, "\n", {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RxRig r;
        r.settings.filter = row.filter;
        r.settings.visTime = row.visTime;
        std::copy(row.packet.begin(), row.packet.end(), r.rx.RxBuf.begin());
        r.rx.RxLen = static_cast<std::uint32_t>(row.packet.size());
        r.dev.incoming = "12345"; // not read yet: the after-answer step must see it waiting
        EXPECT_EQ(ReadBufRxInLog(r.rx, r.path), row.afterAnswer);
        // The packet buffer is emptied in every case, whether or not an entry is shown.
        EXPECT_EQ(r.rx.RxLen, 0u);
        EXPECT_EQ(r.sink.entries, row.shown);
        // The release is expected with 5, the length of the unread "12345".
        EXPECT_EQ(r.answers, row.afterAnswer ? std::vector<std::uint32_t>{5} : std::vector<std::uint32_t>{});
    }
}

// "AB" is read while the mode is Ascii, yet comes out as hex "41 42" once the mode has changed
// before the second tick.
TEST(ReadBufRxInLog, ThePacketCollectedUnderOneModeIsRenderedInTheModeAtItsEnd) {
    RxRig r;
    r.dev.incoming = "AB";
    r.tick();
    r.settings.mode = RenderMode::Hex;
    r.tick();
    EXPECT_EQ(r.sink.entries, std::vector<Bytes>{"41 42"});
}

} // namespace
