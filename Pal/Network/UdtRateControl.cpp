#include "Pal/Network/UdtRateControl.h"

#include "Pal/Network/UdtAcceptsInFlight.h"
#include "Pal/Network/UdtAdmission.h"
#include "Pal/Network/UdtCccDefaults.h"
#include "Pal/Network/UdtRequestSources.h"

#include <chrono>
#include <cstdlib>
#include <utility>

// The two members of the library's CCC that its header leaves to the library, as the library defines
// them; see the header for why. Their symbols stay inside this program unless a test links the
// library itself, where either copy does the same. The build checks them against the library's.
namespace
{
    const std::int32_t LibrarySynInterval = Pal::Network::UdtCccDefaults::SynInterval;
}

CCC::CCC()
    : m_iSYNInterval(LibrarySynInterval), m_dPktSndPeriod(Pal::Network::UdtCccDefaults::PacketSendPeriod),
      m_dCWndSize(Pal::Network::UdtCccDefaults::CongestionWindow), m_iBandwidth(), m_dMaxCWndSize(), m_iMSS(),
      m_iSndCurrSeqNo(), m_iRcvRate(), m_iRTT(), m_pcParam(nullptr), m_iPSize(0), m_UDT(), m_iACKPeriod(0),
      m_iACKInterval(0), m_bUserDefinedRTO(false), m_iRTO(Pal::Network::UdtCccDefaults::Rto), m_PerfInfo()
{
}

CCC::~CCC()
{
    delete[] m_pcParam;
}

namespace Pal::Network
{
    namespace
    {
        std::int64_t SteadyClockMicroseconds()
        {
            return std::chrono::duration_cast<std::chrono::microseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        }

        // The loss list of a report: a number with the top bit set starts a range whose last number
        // follows; any other number is one lost packet.
        constexpr std::int32_t RangeStartFlag = static_cast<std::int32_t>(0x80000000u);
        constexpr std::int32_t SequenceMask = 0x7FFFFFFF;

        // Packet numbers count up to 2^31 - 1 and start again at 0; two numbers less than half that
        // apart compare directly. The library's own helpers read constants it exports as data.
        constexpr std::int32_t HalfSequenceRange = 0x3FFFFFFF;

        int CompareSequences(std::int32_t first, std::int32_t second)
        {
            const std::int64_t difference = static_cast<std::int64_t>(first) - second;
            return std::abs(difference) < HalfSequenceRange ? static_cast<int>(difference) : static_cast<int>(-difference);
        }

        // How far to is ahead of from (negative when behind).
        int SequenceOffset(std::int32_t from, std::int32_t to)
        {
            const std::int64_t difference = static_cast<std::int64_t>(to) - from;
            if (std::abs(difference) < HalfSequenceRange)
                return static_cast<int>(difference);
            return static_cast<int>(difference < 0 ? difference + SequenceMask + 1 : difference - SequenceMask - 1);
        }

        std::int32_t NextSequence(std::int32_t sequence)
        {
            return sequence == SequenceMask ? 0 : sequence + 1;
        }

        // The socket a CCC belongs to is a private member that the library sets before init; its
        // header offers no getter. An explicit instantiation may name a private member (access is
        // not checked there), which hands out the member pointer: no offset is assumed.
        struct CccSocketMember
        {
            using Type = UDTSOCKET CCC::*;
            friend Type MemberPointer(CccSocketMember);
        };

        template <typename Tag, typename Tag::Type Member>
        struct MemberPointerOf
        {
            friend typename Tag::Type MemberPointer(Tag) { return Member; }
        };

        template struct MemberPointerOf<CccSocketMember, &CCC::m_UDT>;
    }

    UdtRateControl::UdtRateControl(std::shared_ptr<UdtAdmission> admission,
                                   std::shared_ptr<UdtAcceptsInFlight> acceptsInFlight)
        : admission(std::move(admission)), acceptsInFlight(std::move(acceptsInFlight))
    {
    }

    UdtRateControl::~UdtRateControl()
    {
        ForgetConnection();
    }

    void UdtRateControl::init()
    {
        logic.emplace(m_dMaxCWndSize, m_iRTT);
        lastAcknowledged = m_iSndCurrSeqNo;
        Apply();
        socketId = this->*MemberPointer(CccSocketMember());
        // On an accepting port the library starts this control while it accepts the connection, before
        // it answers the peer: the peer's first packet carries the sequence number after ours (the
        // library takes the peer's initial number for both directions).
        if (acceptsInFlight)
            acceptsInFlight->Began(*socketId);
        if (admission)
            admission->Limit(*socketId, NextSequence(m_iSndCurrSeqNo), m_iMSS);
    }

    void UdtRateControl::close()
    {
        ForgetConnection();
    }

    void UdtRateControl::ForgetConnection()
    {
        if (!socketId)
            return;
        if (admission)
            admission->Forget(*socketId);
        // The library remembers the peer of a connection that ends, accepted or not; one whose
        // peer was not learned yet has an address nobody learned.
        if (acceptsInFlight && acceptsInFlight->Ended(*socketId) && admission && admission->Sources())
            admission->Sources()->MetUnknownPeer();
    }

    void UdtRateControl::onPktSent(const CPacket*)
    {
        packetsSent.fetch_add(1, std::memory_order_relaxed);
    }

    void UdtRateControl::onACK(std::int32_t acknowledged)
    {
        if (!logic)
            return;
        logic->OnSent(packetsSent.exchange(0, std::memory_order_relaxed));
        const int newlyAcknowledged = SequenceOffset(lastAcknowledged, acknowledged);
        if (newlyAcknowledged > 0)
            lastAcknowledged = acknowledged;
        if (logic->OnAcknowledged(SteadyClockMicroseconds(), newlyAcknowledged, m_iRTT) == UdtRateLogic::Decision::Decreased)
            lastSentAtDecrease = m_iSndCurrSeqNo;
        Apply();
    }

    void UdtRateControl::onLoss(const std::int32_t* lossList, int size)
    {
        if (!logic || lossList == nullptr)
            return;
        std::int64_t lost = 0;
        for (int index = 0; index < size; ++index)
        {
            std::int32_t first = lossList[index] & SequenceMask;
            std::int32_t last = first;
            if ((lossList[index] & RangeStartFlag) != 0 && index + 1 < size)
                last = lossList[++index] & SequenceMask;
            // A packet is counted once however often it is reported, and a loss of what was sent
            // before the last decrease belongs to the event that caused it.
            if (highestReportedLost && CompareSequences(last, *highestReportedLost) <= 0)
                continue;
            if (highestReportedLost && CompareSequences(first, *highestReportedLost) <= 0)
                first = NextSequence(*highestReportedLost);
            highestReportedLost = last;
            if (lastSentAtDecrease && CompareSequences(last, *lastSentAtDecrease) <= 0)
                continue;
            if (lastSentAtDecrease && CompareSequences(first, *lastSentAtDecrease) <= 0)
                first = NextSequence(*lastSentAtDecrease);
            lost += SequenceOffset(first, last) + 1;
        }
        logic->OnLost(lost);
    }

    void UdtRateControl::onTimeout()
    {
        if (!logic)
            return;
        logic->OnTimeout(SteadyClockMicroseconds());
        Apply();
    }

    void UdtRateControl::Apply()
    {
        m_dPktSndPeriod = logic->PacketPeriodMicroseconds();
        m_dCWndSize = logic->WindowPackets();
    }
}
