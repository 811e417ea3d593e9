#include "sparereset.h"

bool TSpareReset::Hand(SOCKET s, const sockaddr_storage& target, int length)
{
    if (!shared_) {
        auto shared = std::make_shared<TShared>();
        if (!TAside().Start([shared] { Work(shared); }))
            return false;
        shared_ = shared;
    }
    THold hold(shared_->Lock);
    shared_->Failed.push_back({s, target, length});
    shared_->Changed.WakeAll();
    return true;
}

void TSpareReset::TakeReady(std::vector<SOCKET>& spares)
{
    if (!shared_)
        return;
    THold hold(shared_->Lock);
    spares.insert(spares.end(), shared_->Ready.begin(), shared_->Ready.end());
    shared_->Ready.clear();
}

void TSpareReset::Stop()
{
    if (!shared_)
        return;
    {
        THold hold(shared_->Lock);
        shared_->Stopping = true;
        shared_->Changed.WakeAll();
        while (shared_->Connecting)
            shared_->Changed.Wait(hold);
        for (const TFailed& failed : shared_->Failed)
            closesocket(failed.Socket);
        for (SOCKET s : shared_->Ready)
            closesocket(s);
        shared_->Failed.clear();
        shared_->Ready.clear();
    }
    shared_.reset();
}

// A socket whose connect again answers anything but WSAECONNABORTED is
// closed: on Windows that connect is under way (or failed) and says
// nothing of any port the scan asks.
void TSpareReset::Work(const std::shared_ptr<TShared>& shared)
{
    THold hold(shared->Lock);
    while (!shared->Stopping) {
        if (shared->Failed.empty()) {
            shared->Changed.Wait(hold);
            continue;
        }
        const TFailed failed = shared->Failed.front();
        shared->Failed.pop_front();
        shared->Connecting = true;
        hold.LetGo();
        const bool reset = ConnectError(failed.Socket, failed.Target, failed.Length) == WSAECONNABORTED;
        if (!reset)
            closesocket(failed.Socket);
        hold.TakeAgain();
        if (reset)
            shared->Ready.push_back(failed.Socket);
        shared->Connecting = false;
        shared->Changed.WakeAll();
    }
}
