#include <gtest/gtest.h>
#include "engine/engine.h"
TEST(Smoke, Builds) { korvel::Engine e(1); EXPECT_EQ(e.chip.state.registers[7], 0xFF); }
