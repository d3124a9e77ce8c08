/*
 * Serves canned HTTP replies on loopback for tests. The constructor makes a wake pipe and a
 * listening socket, then starts AcceptLoop, which hands each accepted connection to a Serve
 * thread. Serve reads the request head, counts the hit, picks the route and writes the reply.
 * Routes, HitCounts and Connections are shared between these threads under Lock. The destructor
 * raises bStopping and writes to the pipe, so every WaitReadable returns false; it then joins the
 * acceptor, then each connection thread.
 */
#include "HTTP/Support/QvLocalHttpServer.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
void SendAll(int Fd, const std::string& Data)
{
    size_t Sent = 0;
    while (Sent < Data.size())
    {
        // MSG_NOSIGNAL makes a peer that already closed give an error instead of raising SIGPIPE
        // in the test process.
        const ssize_t Count = send(Fd, Data.data() + Sent, Data.size() - Sent, MSG_NOSIGNAL);
        // On error or a closed peer the rest is dropped without a report; the client sees a short
        // reply.
        if (Count <= 0)
        {
            return;
        }
        Sent += static_cast<size_t>(Count);
    }
}

std::string StatusText(int Code)
{
    switch (Code)
    {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        // Any other code gets a generic reason phrase; clients go by the number.
        return "Status";
    }
}
} // namespace

FQvLocalHttpServer::FQvLocalHttpServer()
{
    // On failure ListenFd stays -1, so IsListening is false and no thread is started.
    if (pipe(WakePipe) != 0)
    {
        LastError = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    const int Fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back the one it chose.
    Address.sin_port = 0;
    socklen_t Length = sizeof(Address);
    if (Fd < 0 || bind(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0 || listen(Fd, 16) != 0 ||
        getsockname(Fd, reinterpret_cast<sockaddr*>(&Address), &Length) != 0)
    {
        LastError = std::string("socket: ") + std::strerror(errno);
        if (Fd >= 0)
        {
            close(Fd);
        }
        return;
    }
    ListenFd = Fd;
    Port = ntohs(Address.sin_port);
    // Started last, once ListenFd and Port are set, since the thread reads ListenFd.
    Acceptor = std::thread([this] { AcceptLoop(); });
}

FQvLocalHttpServer::~FQvLocalHttpServer()
{
    bStopping.store(true);
    if (WakePipe[1] >= 0)
    {
        // The byte is never read, so the pipe stays readable and every poll in WaitReadable,
        // current or later, wakes and returns false.
        const char Byte = 1;
        (void)!write(WakePipe[1], &Byte, 1);
    }
    if (Acceptor.joinable())
    {
        Acceptor.join();
    }
    // The list is taken out under Lock and joined outside it: Serve threads take Lock to count
    // hits, so joining while holding it could deadlock.
    std::vector<std::thread> Running;
    {
        std::lock_guard<std::mutex> Guard(Lock);
        Running.swap(Connections);
    }
    for (std::thread& Connection : Running)
    {
        Connection.join();
    }
    // Closed only after every thread is joined, so no poll is left waiting on a closed descriptor.
    for (const int Fd : {ListenFd, WakePipe[0], WakePipe[1]})
    {
        if (Fd >= 0)
        {
            close(Fd);
        }
    }
}

void FQvLocalHttpServer::SetRoute(const std::string& Path, FRoute Route)
{
    std::lock_guard<std::mutex> Guard(Lock);
    Routes[Path] = std::move(Route);
}

std::string FQvLocalHttpServer::Url(const std::string& Path) const
{
    return "http://127.0.0.1:" + std::to_string(Port) + Path;
}

int FQvLocalHttpServer::Hits(const std::string& Path) const
{
    std::lock_guard<std::mutex> Guard(Lock);
    const auto Found = HitCounts.find(Path);
    return Found == HitCounts.end() ? 0 : Found->second;
}

bool FQvLocalHttpServer::WaitReadable(int Fd) const
{
    // Polls the descriptor together with the pipe's read end, so a stop interrupts a wait that
    // would otherwise never end.
    pollfd Fds[2] = {{Fd, POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
    while (!bStopping.load())
    {
        // An interrupted poll goes round the loop again; bStopping is checked before it retries.
        if (poll(Fds, 2, -1) < 0 && errno != EINTR)
        {
            return false;
        }
        // The pipe is checked first, so stopping wins even when data is waiting on Fd.
        if (Fds[1].revents != 0)
        {
            return false;
        }
        if (Fds[0].revents != 0)
        {
            return true;
        }
    }
    return false;
}

void FQvLocalHttpServer::AcceptLoop()
{
    int Served = 0;
    while (WaitReadable(ListenFd))
    {
        const int Fd = accept(ListenFd, nullptr, nullptr);
        if (Fd < 0)
        {
            continue;
        }
        // Served also counts refused connections; with MaxConnections 64, the 65th and every later
        // one is closed at once.
        if (++Served > MaxConnections)
        {
            close(Fd);
            continue;
        }
        std::lock_guard<std::mutex> Guard(Lock);
        Connections.emplace_back([this, Fd] { Serve(Fd); });
    }
}

void FQvLocalHttpServer::Serve(int Fd)
{
    std::string Head;
    char Buffer[1024];
    // Reads until the blank line that ends the head or until 8192 bytes have arrived; the body of
    // a request is never read.
    while (Head.find("\r\n\r\n") == std::string::npos && Head.size() < 8192)
    {
        if (!WaitReadable(Fd))
        {
            close(Fd);
            return;
        }
        const ssize_t Count = recv(Fd, Buffer, sizeof(Buffer), 0);
        if (Count <= 0)
        {
            close(Fd);
            return;
        }
        Head.append(Buffer, static_cast<size_t>(Count));
        // Only the first byte decides this; it is checked again after each read, with the same
        // result.
        if (!std::isalpha(static_cast<unsigned char>(Head[0])))
        {
            // Not HTTP (a TLS handshake, say): the connection is closed unanswered.
            close(Fd);
            return;
        }
    }
    // The path lies between the first two spaces: "GET /a?x=1 HTTP/1.1" gives PathStart 4 and Path
    // "/a?x=1", so a query string is part of the route key.
    const size_t PathStart = Head.find(' ') + 1;
    const std::string Path = Head.substr(PathStart, Head.find(' ', PathStart) - PathStart);

    FRoute Route;
    // Unknown paths answer 404 "no route", yet are still counted below.
    Route.Code = 404;
    Route.Body = "no route";
    {
        std::lock_guard<std::mutex> Guard(Lock);
        ++HitCounts[Path];
        const auto Found = Routes.find(Path);
        if (Found != Routes.end())
        {
            Route = Found->second;
        }
    }
    // A redirect always answers 302, whatever Code the route holds.
    if (Route.Kind == ERouteKind::Redirect)
    {
        Route.Code = 302;
    }
    std::string Reply = "HTTP/1.1 " + std::to_string(Route.Code) + " " + StatusText(Route.Code) + "\r\n" +
                        "Content-Type: application/octet-stream\r\nConnection: close\r\n";
    if (Route.Kind == ERouteKind::Redirect)
    {
        Reply += "Location: " + Route.Location + "\r\nContent-Length: 0\r\n\r\n";
    }
    else
    {
        Reply += "Content-Length: " + std::to_string(Route.Body.size()) + "\r\n\r\n";
    }
    switch (Route.Kind)
    {
    case ERouteKind::Whole:
        Reply += Route.Body;
        SendAll(Fd, Reply);
        break;
    case ERouteKind::CutMidBody:
        // The header declares the full length: a 10-byte body is announced as 10 and only 5 bytes
        // are sent before the close.
        Reply += Route.Body.substr(0, Route.Body.size() / 2);
        SendAll(Fd, Reply);
        break;
    case ERouteKind::Hang:
        SendAll(Fd, Reply);
        // Until the client gives up (its time-out closes the connection) or the server stops.
        while (WaitReadable(Fd) && recv(Fd, Buffer, sizeof(Buffer), 0) > 0)
        {
        }
        break;
    case ERouteKind::Redirect:
        SendAll(Fd, Reply);
        break;
    }
    // Shutting down both directions before close ends the connection for the client at once.
    shutdown(Fd, SHUT_RDWR);
    close(Fd);
}
