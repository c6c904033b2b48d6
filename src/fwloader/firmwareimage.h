#pragma once
// The tap firmware image the loader installs. It is opaque to the program: copied into
// the flash and compared. It is built in from the file named by the CMake option
// TRAVINEL_TAP_FIRMWARE; a build without it holds no image.
#include <cstdint>
#include <vector>

// 166,808 bytes for firmware version 26.
constexpr std::uint32_t kTapFirmwareImageSize = 166808;

// The built-in image; empty when the program was built without one.
std::vector<std::uint8_t> tapFirmwareImage();
