#include "scanner/WaveSounds.h"

#include <QSoundEffect>
#include <QUrl>

namespace {

CaptureSounds *&replacedSounds()
{
    static CaptureSounds *sounds = nullptr;
    return sounds;
}

}  // namespace

TWaveSounds::TWaveSounds() = default;
TWaveSounds::~TWaveSounds() = default;

void TWaveSounds::Play(const std::string &name)
{
    std::unique_ptr<QSoundEffect> &effect = m_effects[name];
    if (!effect) {
        effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl(QString::fromLatin1("qrc:/sounds/%1.wav").arg(QString::fromStdString(name))));
    }
    // A sound still playing starts again from the beginning: every scan is heard.
    effect->stop();
    effect->play();
}

CaptureSounds &captureSounds()
{
    if (replacedSounds())
        return *replacedSounds();
    // Kept for the whole run: the effects must not outlive the application object.
    static TWaveSounds *waves = new TWaveSounds;
    return *waves;
}

void setCaptureSounds(CaptureSounds *sounds)
{
    replacedSounds() = sounds;
}
