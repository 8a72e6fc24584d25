/*
 * Maps the DOS critical-error code, and for two codes the kind of device as well, to a run-time
 * error and raises it.
 */
#include "runtime/frame/critical_error.h"

namespace {

// Bit 7 of a device header's attribute word marks a block device.
constexpr uint16_t ATTRIBUTE_BLOCK_DEVICE = 0x0080;

}  // namespace

ErrorCode critical_error_code(const platform::CriticalError& error) {
    // Either sign of a disk is enough. Only two cases look at it: not ready, for instance, is
    // ERROR_DISK_NOT_READY for a disk and ERROR_DEVICE_TIMEOUT otherwise.
    bool disk = error.disk || (error.device_attribute & ATTRIBUTE_BLOCK_DEVICE) != 0;
    switch (error.error_code) {
    case platform::CRITICAL_WRITE_PROTECTED: return ERROR_PERMISSION_DENIED;
    case platform::CRITICAL_UNKNOWN_UNIT: return ERROR_DEVICE_UNAVAILABLE;
    case platform::CRITICAL_NOT_READY: return disk ? ERROR_DISK_NOT_READY : ERROR_DEVICE_TIMEOUT;
    case platform::CRITICAL_UNKNOWN_MEDIA: return disk ? ERROR_DISK_MEDIA : ERROR_DEVICE_IO;
    case platform::CRITICAL_OUT_OF_PAPER: return ERROR_OUT_OF_PAPER;
    case platform::CRITICAL_WRITE_FAULT: return ERROR_DEVICE_FAULT;
    default: return ERROR_DEVICE_IO;
    }
}

void critical_error_handler(const platform::CriticalError& error) {
    raise_error(critical_error_code(error));
}
