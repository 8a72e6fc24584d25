// The host entry: hands the process data to the platform layer, then the run
// time takes over.
#include "platform/host/host.h"
#include "runtime/frame/program_entries.h"

int main(int, char** arguments, char** environment) {
    host::start(arguments, environment);
    start_program();
}
