// The design hashes: SHA-256 digests of parts of an assembled image, which are handed to the image's project as 64
// hexadecimal digits. The image must have a project. docs/hashes_acr_routing.md says which bytes each one covers.
#pragma once

#include <string>

class ASM2_ICHIP;
class ASM2_IDEVICE;
class ASMM_IINSTANCE;

// Handed in place of a digest that is switched off, has nothing to cover, or failed.
inline constexpr char ASM2_HASH_PATTERN_A[] = "0000111122223333444455556666777788889999AAAABBBBCCCCDDDDEEEEFFFF";
inline constexpr char ASM2_HASH_PATTERN_B[] = "0123456789ABCDEF001122334455667788889999AAAABBBBCCCCDDDDEEEEFFFF";

// The sectors of the link that configures the core. Always hands a text: lower case, or pattern B.
void do_cvp_hash(ASM2_IDEVICE& device, const ASM2_ICHIP& chip);

// The IO and PIO sectors without their HPIO tiles. Always hands a text: upper case, or pattern B.
void do_io_hash(ASM2_IDEVICE& device);

// The HPIO tiles, with some hard-NoC blocks: upper case, or pattern A. Hands nothing unless the family has such tiles
// and the project lists some, all of which the device has.
void do_hpio_hash(ASM2_IDEVICE& device, ASMM_IINSTANCE& instance);

// The CRAM of the core sectors: lower case, or pattern A. Hands nothing unless the project asks for it. Gives the text
// that it handed, or else pattern A.
std::string do_cram_hash(ASM2_IDEVICE& device);
