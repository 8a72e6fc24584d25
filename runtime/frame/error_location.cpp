#include "runtime/frame/error_location.h"

#include "platform/dos_services.h"
#include "runtime/frame/program_entries.h"

namespace {

void* current_procedure_frame;

// A frame starts with the link to its caller's frame, followed by the return
// point into the caller.
struct Frame {
    Frame* link;
    void* return_point;
};

inline Frame* caller_frame(void* own) { return static_cast<Frame*>(own)->link; }

// The frame called directly by the current procedure, at or outside `frame`;
// nullptr when the chain does not reach it. The stack grows down, so every
// link lies above its frame.
inline Frame* frame_called_by_procedure(Frame* frame) {
    while (frame != nullptr && current_procedure_frame != nullptr) {
        if (frame->link == current_procedure_frame) return frame;
        if (frame->link <= frame) return static_cast<Frame*>(nullptr);
        frame = frame->link;
    }
    return static_cast<Frame*>(nullptr);
}

}  // namespace

void* enter_procedure(void* frame) {
    void* caller = current_procedure_frame;
    current_procedure_frame = frame;
    return caller;
}

void leave_procedure(void* caller) { current_procedure_frame = caller; }

void clear_procedure_frames() { current_procedure_frame = nullptr; }

ErrorLocation error_location() {
    Frame* caller = caller_frame(LAPDOZER_FRAME_ADDRESS());
    Frame* service = frame_called_by_procedure(caller);
    void* point = (service != nullptr ? service : caller)->return_point;
    platform::CodeAddress address =
        platform::code_address(point, reinterpret_cast<const void*>(&run_command));
    ErrorLocation location = {address.segment, address.offset};
    return location;
}

bool service_in_progress() {
    // Our caller is the handler; its caller, the entry, has the interrupted
    // code's frame as its link.
    Frame* handler = caller_frame(LAPDOZER_FRAME_ADDRESS());
    Frame* entry = handler != nullptr ? handler->link : nullptr;
    return entry == nullptr || entry->link != current_procedure_frame;
}
