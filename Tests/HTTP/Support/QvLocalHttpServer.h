#pragma once

// A small HTTP/1.1 server for tests, listening on 127.0.0.1 on a port the system picks. Each path
// is given a route; every connection is served on a thread of its own and closed after one
// response. At most MaxConnections connections are served in the server's life; later ones are
// closed at once. The destructor wakes and joins every thread, so the server stops by itself
// when the test ends, also while a Hang route holds a connection open.

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FQvLocalHttpServer
{
public:
    enum class ERouteKind
    {
        // The status, headers and the whole body.
        Whole,
        // Declares the body's full length, sends its first half and closes the connection.
        CutMidBody,
        // Sends the status line and headers, then nothing until the client goes or the server stops.
        Hang,
        // A 302 to Location.
        Redirect,
    };
    struct FRoute
    {
        ERouteKind Kind = ERouteKind::Whole;
        int Code = 200;
        std::string Body;
        std::string Location;
    };

    static constexpr int MaxConnections = 64;

    FQvLocalHttpServer();
    ~FQvLocalHttpServer();
    FQvLocalHttpServer(const FQvLocalHttpServer&) = delete;
    FQvLocalHttpServer& operator=(const FQvLocalHttpServer&) = delete;

    // False when the socket could not be made; Error() says why.
    bool IsListening() const { return ListenFd >= 0; }
    const std::string& Error() const { return LastError; }

    void SetRoute(const std::string& Path, FRoute Route);
    // "http://127.0.0.1:<port>" followed by Path.
    std::string Url(const std::string& Path) const;
    // How many requests asked for Path so far.
    int Hits(const std::string& Path) const;

private:
    void AcceptLoop();
    void Serve(int Fd);
    // Waits until Fd can be read or the server stops; false when stopping.
    bool WaitReadable(int Fd) const;

    int ListenFd = -1;
    int WakePipe[2] = {-1, -1};
    int Port = 0;
    std::string LastError;
    std::atomic<bool> bStopping{false};

    mutable std::mutex Lock;
    std::map<std::string, FRoute> Routes;
    std::map<std::string, int> HitCounts;
    std::vector<std::thread> Connections;
    std::thread Acceptor;
};
