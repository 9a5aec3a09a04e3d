#include "scanner/WaveSounds.h"

#include <QCoreApplication>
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
    // Made on first use and ended with the application object, which the effects must not
    // outlive.
    static TWaveSounds *waves = nullptr;
    if (!waves) {
        waves = new TWaveSounds;
        qAddPostRoutine([] {
            delete waves;
            waves = nullptr;
        });
    }
    return *waves;
}

void setCaptureSounds(CaptureSounds *sounds)
{
    replacedSounds() = sounds;
}
