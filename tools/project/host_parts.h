#pragma once

// Enters every part that vantor can assemble, from the catalogue of the devices directory, in the registry. Throws
// MSG_USER_ERROR when the catalogue cannot be read.
void host_register_parts();
