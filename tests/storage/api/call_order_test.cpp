// The call-order table as the state machine walks it, event by event, with the steps that the
// test of the public calls does not take: those of a successful vrnRegisterFS, vrnDeleteFS or
// vrnChangePW, and those of the events that no call raises.
#include <gtest/gtest.h>

#include <map>

#include "api/call_order.h"

namespace {

TEST(CallOrder, EachStateAllowsItsEventsAndNamesTheStateThatFollows) {
    // state: event -> the state that follows. A state or an event that is not listed is refused.
    const std::map<int, std::map<int, int>> kTable = {
        {9,
         {{3, 11},
          {21, 1},
          {17, 9},
          {18, 9},
          {6, 9},
          {22, 9},
          {5, 9},
          {4, 10},
          {1, 2},
          {2, 6},
          {23, 9}}},
        {10,
         {{3, 12},
          {21, 1},
          {17, 10},
          {18, 10},
          {6, 10},
          {22, 10},
          {5, 10},
          {4, 10},
          {1, 3},
          {2, 7},
          {23, 10}}},
        {11, {{4, 12}, {12, 9}, {7, 11}, {21, 1}, {23, 11}}},
        {12, {{4, 12}, {7, 12}, {20, 8}, {12, 10}, {21, 1}, {23, 12}}},
        {8, {{19, 8}, {11, 12}, {12, 10}, {21, 1}, {23, 8}}},
        {2, {{15, 4}, {8, 9}, {21, 1}, {23, 2}}},
        {3, {{15, 5}, {8, 10}, {21, 1}, {23, 3}}},
        {4, {{13, 4}, {9, 2}, {8, 9}, {21, 1}, {23, 4}}},
        {5, {{13, 5}, {9, 3}, {8, 10}, {21, 1}, {23, 5}}},
        {6, {{14, 6}, {10, 9}, {21, 1}, {23, 6}}},
        {7, {{14, 7}, {10, 10}, {21, 1}, {23, 7}}},
    };
    ApiSessData data{};
    ApiAnchor anchor{0x22222222, 1, &data};
    for (int state = 0; state <= 13; ++state) {
        const auto row = kTable.find(state);
        for (int event = 0; event <= 24; ++event) {
            SCOPED_TRACE(testing::Message() << "state " << state << ", event " << event);
            data.state = static_cast<CallState>(state);
            data.pendingState = stNone;
            int next = stNone;
            if (row != kTable.end() && row->second.contains(event)) next = row->second.at(event);

            EXPECT_EQ(anRunStateMachine(&anchor, static_cast<Event>(event)),
                      next != stNone ? VRN_RC_OK : VRN_RC_OUT_OF_ORDER);
            EXPECT_EQ(data.state, state);
            EXPECT_EQ(data.pendingState, next);
            EXPECT_EQ(anFinishStateMachine(&anchor),
                      next != stNone ? VRN_RC_OK : VRN_RC_INTERNAL_FAULT);
            EXPECT_EQ(data.state, next != stNone ? next : state);
            EXPECT_EQ(data.pendingState, stNone);
        }
    }
    EXPECT_EQ(anRunStateMachine(nullptr, Event::beginTxn), VRN_RC_BAD_ARGUMENT);
    EXPECT_EQ(anFinishStateMachine(nullptr), VRN_RC_BAD_ARGUMENT);
}

}  // namespace
