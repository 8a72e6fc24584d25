// The run time's handlers of the processor's faults and of the system's
// critical error, declared with the platform's other entries.
#include "platform/dos_services.h"
#include "runtime/frame/error_location.h"
#include "runtime/frame/frame_state.h"
#include "runtime/frame/program_entries.h"
#include "runtime/run_time_error.h"

namespace {

// Bit 7 of a device header's attribute word marks a block device.
const uint16_t ATTRIBUTE_BLOCK_DEVICE = 0x0080;
const uint16_t SHARING_VIOLATION = 0x20;
const uint16_t LOCK_VIOLATION = 0x21;

// The errors are numbers of class 0x00.
struct CriticalErrorMapping {
    uint8_t error_code;
    uint8_t disk_error;
    uint8_t device_error;
};
const uint8_t CRITICAL_ERROR_COUNT = 6;
const CriticalErrorMapping CRITICAL_ERRORS[CRITICAL_ERROR_COUNT] = {
    {platform::CRITICAL_WRITE_PROTECTED, ERROR_PERMISSION_DENIED, ERROR_PERMISSION_DENIED},
    {platform::CRITICAL_UNKNOWN_UNIT, ERROR_DEVICE_UNAVAILABLE, ERROR_DEVICE_UNAVAILABLE},
    {platform::CRITICAL_NOT_READY, ERROR_DISK_NOT_READY, ERROR_DEVICE_TIMEOUT},
    {platform::CRITICAL_UNKNOWN_MEDIA, ERROR_DISK_MEDIA, ERROR_DEVICE_IO},
    {platform::CRITICAL_OUT_OF_PAPER, ERROR_OUT_OF_PAPER, ERROR_OUT_OF_PAPER},
    {platform::CRITICAL_WRITE_FAULT, ERROR_DEVICE_FAULT, ERROR_DEVICE_FAULT},
};

bool in_disk_reset;

// The run-time error for a critical error, before the extended error is
// taken into account.
ErrorCode critical_error_code(const platform::CriticalError& error) {
    const CriticalErrorMapping* mapping = CRITICAL_ERRORS;
    // A code that matches no row leaves at the table's end as error 57, for disks and other
    // devices alike.
    while (mapping->error_code != error.error_code)
        if (++mapping == CRITICAL_ERRORS + CRITICAL_ERROR_COUNT) return ERROR_DEVICE_IO;
    bool disk = error.disk || (error.device_attribute & ATTRIBUTE_BLOCK_DEVICE) != 0;
    // CRITICAL_NOT_READY, for example, gives 71 for a disk but 24 for another device.
    return disk ? mapping->disk_error : mapping->device_error;
}

}  // namespace

void divide_fault_handler() { raise_error(ERROR_DIVISION_BY_ZERO); }

void overflow_trap_handler() {
    raise_error(service_in_progress() ? ERROR_ILLEGAL_FUNCTION_CALL : ERROR_OVERFLOW);
}

void critical_error_handler(const platform::CriticalError& error) {
    // The disk reset below may itself fail; that failure is ignored.
    if (in_disk_reset) return;
    ErrorCode code = critical_error_code(error);
    if (error.error_code == platform::CRITICAL_WRITE_PROTECTED) {
        // Set before the reset, because a failure inside it enters this handler again and would
        // otherwise end the program there.
        in_disk_reset = true;
        platform::disk_reset();
        in_disk_reset = false;
    }
    if (frame_state.version.major >= 3) {
        uint16_t extended = platform::get_extended_error();
        if (extended == SHARING_VIOLATION || extended == LOCK_VIOLATION) code = ERROR_PERMISSION_DENIED;
    }
    // The answer is dropped; the call itself matters, as DOS stays unstable after an abandoned
    // critical error until a function above 0Ch runs.
    platform::get_system_version();
    raise_error(code);
}
