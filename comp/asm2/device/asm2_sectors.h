#pragma once

class PGMIO_IPOF2_DATA;
class PGMIO_IPOF2_METADATA;
class POF_ISECTORS;

// Shows first-generation data as one core sector with the sections OPTIONS, CRAM, CFF and ERAM. It takes over both
// arguments, also when it throws MSG_USER_ERROR because the data lacks one of the four. `metadata` may be null. The
// caller owns the result.
[[nodiscard]] POF_ISECTORS* vantor_create_velshar_sectors(PGMIO_IPOF2_DATA* data, const PGMIO_IPOF2_METADATA* metadata);
