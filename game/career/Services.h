// The career module's registration: what it installs into the modules below.
#pragma once

void registerGameCareerServices();
