// The COM message filter, its methods called directly: Wine never asks a
// client's filter about rejected calls, so this is where its answers are seen.
#include "cad/MessageFilterCom.h"
#include <gtest/gtest.h>
#include <cstdint>

void useMirtexMessageFilter(bool on);

namespace {

class ComMessageFilterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { useMirtexMessageFilter(false); }

    ComMessageFilter* m_filter = new ComMessageFilter;
    ~ComMessageFilterTest() override { m_filter->Release(); }
};

// A filter that only marks its place.
class MarkerFilter : public ComMessageFilter {};

TEST_F(ComMessageFilterTest, AnswersAsTheRegisteredFilterAndAsComWithoutOne)
{
    const HTASK task = reinterpret_cast<HTASK>(std::uintptr_t(42));
    const struct {
        bool mirtexFilter;
        DWORD rejectType, tickCount, retryAnswer;
        DWORD incoming, pending;
    } cases[] = {
        // Busy: again every second, without a limit; refused: given up.
        {true, SERVERCALL_RETRYLATER, 0, 1000, SERVERCALL_ISHANDLED, PENDINGMSG_WAITNOPROCESS},
        {true, SERVERCALL_RETRYLATER, 3600000, 1000, SERVERCALL_ISHANDLED, PENDINGMSG_WAITNOPROCESS},
        {true, SERVERCALL_REJECTED, 0, DWORD(-1), SERVERCALL_ISHANDLED, PENDINGMSG_WAITNOPROCESS},
        {true, 7, 0, DWORD(-1), SERVERCALL_ISHANDLED, PENDINGMSG_WAITNOPROCESS},
        // No filter registered: COM's own default answers.
        {false, SERVERCALL_RETRYLATER, 0, DWORD(-1), SERVERCALL_ISHANDLED, PENDINGMSG_WAITDEFPROCESS},
    };
    for (const auto& c : cases) {
        useMirtexMessageFilter(c.mirtexFilter);
        EXPECT_EQ(m_filter->RetryRejectedCall(task, c.tickCount, c.rejectType), c.retryAnswer)
            << c.mirtexFilter << " type " << c.rejectType << " after " << c.tickCount;
        EXPECT_EQ(m_filter->HandleInComingCall(CALLTYPE_TOPLEVEL, task, c.tickCount, nullptr), c.incoming);
        EXPECT_EQ(m_filter->MessagePending(task, c.tickCount, PENDINGTYPE_TOPLEVEL), c.pending);
    }
}

TEST_F(ComMessageFilterTest, AScopeRegistersItsFilterAndPutsTheEarlierOneBack)
{
    auto* marker = new MarkerFilter;
    IMessageFilter* before = nullptr;
    ASSERT_EQ(CoRegisterMessageFilter(marker, &before), S_OK);
    {
        const ComMessageFilterScope scope;
        IMessageFilter* current = nullptr;
        // Swap in and straight back to see what the scope registered.
        ASSERT_EQ(CoRegisterMessageFilter(nullptr, &current), S_OK);
        EXPECT_NE(current, nullptr);
        EXPECT_NE(current, marker);
        IMessageFilter* none = nullptr;
        CoRegisterMessageFilter(current, &none);
        current->Release();
    }
    IMessageFilter* after = nullptr;
    ASSERT_EQ(CoRegisterMessageFilter(before, &after), S_OK);
    EXPECT_EQ(after, marker);
    if (after) after->Release();
    marker->Release();
}

TEST_F(ComMessageFilterTest, IsAnIMessageFilterToCom)
{
    IMessageFilter* asFilter = nullptr;
    ASSERT_EQ(m_filter->QueryInterface(IID_IMessageFilter, reinterpret_cast<void**>(&asFilter)), S_OK);
    EXPECT_EQ(asFilter, m_filter);
    asFilter->Release();
    IDispatch* asDispatch = nullptr;
    EXPECT_EQ(m_filter->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&asDispatch)), E_NOINTERFACE);
    EXPECT_EQ(asDispatch, nullptr);
}

} // namespace
