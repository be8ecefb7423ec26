#pragma once
// What the controller's USB transport announces to the main window. Both calls come from the
// receive loop's thread and must only queue work for the window, never wait on it.

namespace zx {

constexpr unsigned UM_STREAM_PACKET = 0x4C8;  // WM_USER + 200
constexpr unsigned UM_LINK_ERROR = 0x4C9;     // WM_USER + 201

class TransportListener {
public:
    virtual ~TransportListener() = default;
    // UM_STREAM_PACKET: stream packet `packet` of `count` (always 0x38) has arrived.
    virtual void onStreamPacket(int packet, int count) = 0;
    // UM_LINK_ERROR: the receive transfer failed with this transfer status; receiving stopped.
    virtual void onLinkError(int status) = 0;
};

}  // namespace zx
