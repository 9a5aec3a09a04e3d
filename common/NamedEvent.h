#pragma once
// A named event between programs of the same user: the first program that listens under a
// name owns it; any later program that opens the name wakes the owner, whose window then
// receives a WindowNotification with the owner's code. It serves as the single-instance
// signal: a second start opens the name, learns that it exists and wakes the first.
//
// On Linux the event is a local socket in a folder of the user alone: the session's runtime
// folder when it is private, else the user's private temporary folder. Only a socket of the
// user's own there is ever contacted. A lock file next to it makes the check and the creation
// one step, so two programs starting together cannot both become the owner.
#include <memory>
#include <string>

class QObject;
class QString;

namespace NamedEventResult {
inline constexpr int created = 0;
inline constexpr int alreadyExists = 183;
inline constexpr int noName = -1;
inline constexpr int failed = 1;
}  // namespace NamedEventResult

// An event that this program listens on; listening ends when the object goes.
class NamedEventListener
{
public:
    virtual ~NamedEventListener() = default;
};

// With a window, when no program owns the name: this program becomes its owner and the
// listener comes back through event (kept for the whole run when event is not given).
// Otherwise the owner, when there is one, is woken once. Returns created (0),
// alreadyExists (183), noName (-1) without a name, or failed when the event cannot be made
// (no private folder, or the socket cannot listen there).
int NamedEventListen(const std::string &name, QObject *window = nullptr, int code = 0,
                     std::shared_ptr<NamedEventListener> *event = nullptr);

// Where the event of a name lives; empty when the user has no private folder for it.
QString NamedEventPath(const std::string &name);
