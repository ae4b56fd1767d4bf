// Run at configure time against the installed UDT library: the system defines the library's CCC
// constructor and destructor itself (Pal/Network/UdtRateControl.cpp), so the build stops here when the
// library's own constructor fills the class differently from that copy, or writes past the class
// that the installed header describes.
#include "Pal/Network/UdtCccDefaults.h"

#include <udt/ccc.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace
{
    using namespace Pal::Network::UdtCccDefaults;

    // Private members, reached through an explicit instantiation (which checks no access).
    template <typename Tag, typename Tag::Type Member>
    struct MemberPointerOf
    {
        // Defined as a friend inside the template, so instantiating it with a private member
        // pointer defines a free MemberPointer(Tag) that returns that pointer; an explicit
        // instantiation may name private members.
        friend typename Tag::Type MemberPointer(Tag) { return Member; }
    };
    // The friend declaration in each tag lets argument-dependent lookup on the tag find
    // MemberPointer, which the definition inside MemberPointerOf alone would not allow.
    struct SocketTag
    {
        using Type = UDTSOCKET CCC::*;
        friend Type MemberPointer(SocketTag);
    };
    struct AckPeriodTag
    {
        using Type = int CCC::*;
        friend Type MemberPointer(AckPeriodTag);
    };
    struct AckIntervalTag
    {
        using Type = int CCC::*;
        friend Type MemberPointer(AckIntervalTag);
    };
    struct UserRtoTag
    {
        using Type = bool CCC::*;
        friend Type MemberPointer(UserRtoTag);
    };
    struct RtoTag
    {
        using Type = int CCC::*;
        friend Type MemberPointer(RtoTag);
    };
    // Each pointer's type must match its tag's Type, so a member whose type changed stops
    // compilation.
    template struct MemberPointerOf<SocketTag, &CCC::m_UDT>;
    template struct MemberPointerOf<AckPeriodTag, &CCC::m_iACKPeriod>;
    template struct MemberPointerOf<AckIntervalTag, &CCC::m_iACKInterval>;
    template struct MemberPointerOf<UserRtoTag, &CCC::m_bUserDefinedRTO>;
    template struct MemberPointerOf<RtoTag, &CCC::m_iRTO>;

    // Derives from CCC only to read its protected members directly.
    class Probe : public CCC
    {
    public:
        const char* Mismatch() const
        {
            // Returns the first group that differs from the values in UdtCccDefaults, or nullptr
            // when all of them match.
            if (m_iSYNInterval != SynInterval)
                return "m_iSYNInterval";
            if (m_dPktSndPeriod != PacketSendPeriod || m_dCWndSize != CongestionWindow)
                return "m_dPktSndPeriod or m_dCWndSize";
            if (m_iBandwidth != 0 || m_dMaxCWndSize != 0 || m_iMSS != 0 || m_iSndCurrSeqNo != 0 || m_iRcvRate != 0 ||
                m_iRTT != 0)
                return "a measured value";
            if (m_pcParam != nullptr || m_iPSize != 0)
                return "m_pcParam or m_iPSize";
            if (this->*MemberPointer(SocketTag()) != 0 || this->*MemberPointer(AckPeriodTag()) != 0 ||
                this->*MemberPointer(AckIntervalTag()) != 0 || this->*MemberPointer(UserRtoTag()) ||
                this->*MemberPointer(RtoTag()) != Rto)
                return "a private member";
            return nullptr;
        }
    };
}

int main()
{
    constexpr std::size_t Guard = 256;
    constexpr unsigned char Fill = 0xA5;
    // The storage is filled before construction, so a member the constructor leaves unset keeps
    // fill bytes and fails the checks, and the Guard bytes past sizeof(Probe) reveal any write
    // beyond the object.
    alignas(Probe) unsigned char storage[sizeof(Probe) + Guard];
    std::memset(storage, Fill, sizeof(storage));
    Probe* probe = new (storage) Probe();
    const char* mismatch = probe->Mismatch();
    // The guard scan runs only when Mismatch found nothing.
    for (std::size_t index = sizeof(Probe); index < sizeof(storage) && mismatch == nullptr; ++index)
        if (storage[index] != Fill)
            mismatch = "a write past the header's class";
    probe->~Probe();
    if (mismatch != nullptr)
    {
        std::printf("The UDT library's CCC differs from this program's copy: %s\n", mismatch);
        // A nonzero exit code is what stops the configure step.
        return 1;
    }
    return 0;
}
