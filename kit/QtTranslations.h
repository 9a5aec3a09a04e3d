#pragma once
// Qt's own Spanish texts for its standard buttons and dialogs ("Sí", "No", "Cancelar" ...),
// from the system's Qt translations. False when they are not installed.
bool installQtSpanishTranslations();
