#include "common/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

using namespace trelvo;

// Every place of a marker in a text longer than the widest step, each of the three markers, and a byte that only
// differs from a marker in its high bit; both ways of looking.
TEST(ByteScan, FindsTheFirstMarkerWhereverItIs) {
    for (const auto find : {&FindFirstOf, &FindFirstOfByWords}) {
        for (std::size_t at = 0; at <= 40; ++at) {
            for (const char marker : {'\0', '\n', '\r'}) {
                std::string text(40, 'x');
                text[7] = '\x8A';
                if (at < text.size()) text[at] = marker;
                if (at + 1 < text.size()) text[at + 1] = '\r'; // a later marker is not the first
                const char* const begin = text.data();
                EXPECT_EQ(find(begin, begin + text.size(), '\0', '\n', '\r') - begin, static_cast<long>(at))
                    << "marker " << int(marker) << " at " << at;
            }
        }
    }
}
