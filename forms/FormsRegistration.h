#pragma once
// Puts the desktop forms' procedures where the rest of the program looks for them: by name
// (MSGNOWAIT, SETPICTURES, GETPICTURE, METROMSGALERT, MSGSTOP, MSGNOYES, MSGPROGRESS, the
// open-company and create-company dialogs) and in the hooks of the shared procedures (the
// SQL error window, the stop box, the modules' change-log window).
// The program calls it once at start-up, after the QApplication exists.
//
// By name, MSGNOWAIT(text) answers an object value; the window stays open while that value
// (or a copy of it) lives and closes when the last copy goes.
void registerFormsProcedures();
