#pragma once

class ASM2_IDEVICE;
class ASM2_ITYPE_DEVICE;

// An empty image of the first generation: the POF2 sections of the device's one sector. The caller owns it. Throws
// MSG_USER_ERROR when the device type has no bounds.
[[nodiscard]] ASM2_IDEVICE* vantor_create_idevice(ASM2_ITYPE_DEVICE& type_device);
