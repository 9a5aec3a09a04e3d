#pragma once
// The capture's sounds: the wave files of the program's resources ("FOUND", "NOTFOUND"),
// played without waiting. Tests put a recorder in their place.
#include "scanner/Tecla.h"

#include <map>
#include <memory>
#include <string>

class QSoundEffect;

class TWaveSounds : public CaptureSounds
{
public:
    TWaveSounds();
    ~TWaveSounds() override;
    void Play(const std::string &name) override;

private:
    std::map<std::string, std::unique_ptr<QSoundEffect>> m_effects;
};

// The sounds every capture form plays: the resource waves unless replaced.
CaptureSounds &captureSounds();
// Replaces them (tests); none puts the resource waves back.
void setCaptureSounds(CaptureSounds *sounds);
