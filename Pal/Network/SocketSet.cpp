/*
 * Keeps a non-owning set of sockets and waits on them with poll, narrowing the set in place to the
 * ones that became readable. Select builds one poll entry per distinct open descriptor, polls
 * once, then walks the set again and matches each socket to its entry by descriptor.
 */
#include "Pal/Network/SocketSet.h"

#include "Pal/ArgumentChecks.h"
#include "Pal/Network/Socket.h"
#include "Pal/Network/SocketFunctions.h"
#include "Pal/RuntimeException.h"
#include "Pal/SystemUtilities.h"

#include <poll.h>

#include <cerrno>
#include <vector>

namespace Pal::Network
{
    void SocketSet::Add(Socket* socket)
    {
        CheckNotNull(socket, "socket");
        sockets.insert(socket);
    }

    void SocketSet::Remove(Socket* socket)
    {
        sockets.erase(socket);
    }

    bool SocketSet::Contains(Socket* socket) const
    {
        return sockets.count(socket) != 0;
    }

    // Sockets sharing a descriptor get a single entry, found by a linear scan over the entries
    // built so far.
    bool Select(SocketSet& set, std::int64_t timeoutSeconds)
    {
        std::vector<pollfd> entries;
        for (Socket* socket : set)
        {
            const int descriptor = socket->GetDescriptor();
            if (descriptor < 0)
                continue;
            bool listed = false;
            for (const pollfd& entry : entries)
                listed = listed || entry.fd == descriptor;
            if (!listed)
                entries.push_back(pollfd{descriptor, POLLIN, 0});
        }
        if (entries.empty())
        {
            set.Clear();
            return false;
        }

        // A descriptor that is not open shows up as POLLNVAL in its entry rather than as a poll
        // failure, so it is caught in the loop below.
        const int ready = poll(entries.data(), entries.size(), SecondsToPollTimeout(timeoutSeconds));
        if (ready < 0)
        {
            const int error = errno;
            Throw("Socket select failed: ", GetSystemErrorMessage(error));
        }
        if (ready == 0)
            return false;

        // Removals are gathered first because erasing from the std::set during the loop would
        // invalidate its iterator; sockets without a descriptor stay in the set.
        std::vector<Socket*> notReady;
        for (Socket* socket : set)
        {
            const int descriptor = socket->GetDescriptor();
            if (descriptor < 0)
                continue;
            for (const pollfd& entry : entries)
            {
                if (entry.fd != descriptor)
                    continue;
                if ((entry.revents & POLLNVAL) != 0)
                    Throw("Socket select failed: ", GetSystemErrorMessage(EBADF));
                // Like select, an error or hang-up counts as readable: the next call reports it.
                if ((entry.revents & (POLLIN | POLLERR | POLLHUP)) == 0)
                    notReady.push_back(socket);
            }
        }
        for (Socket* socket : notReady)
            set.Remove(socket);
        return !set.IsEmpty();
    }
}
