// The demo disc's stable ("levels/stable", started by folder): the disc's
// horse, dressed from its bank, nervous at first, with the calm-down panel
// whose sign shakes and pulses less as the horse's script settles it.
#pragma once

class eDiscWriter;

void buildStableLevel(eDiscWriter& disc);
