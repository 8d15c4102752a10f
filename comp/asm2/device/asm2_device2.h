#pragma once

class ASM2_IDEVICE;
class ASM2_IPROJECT;
class ASM2_ITYPE_DEVICE;

// An empty image of the second generation: a sector set laid out by the device's SOF format file. The caller owns it.
// Throws MSG_USER_ERROR when the family has no such files, or when this one cannot be read.
[[nodiscard]] ASM2_IDEVICE* vantor_create_idevice2(ASM2_ITYPE_DEVICE& type_device);

// Whether the files of the second generation are written with gzip. The project may be null.
bool asm2_is_output_compressed(const ASM2_IPROJECT* project);
