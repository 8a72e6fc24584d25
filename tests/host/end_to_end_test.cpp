// Runs the built program as a user does: real files, real redirection.
#include <gtest/gtest.h>
