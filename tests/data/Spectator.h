#pragma once
// The user of a company test: what they are asked and told, and what reaches the error
// handler, while the object is in force. Every question gets the same answer, and the build
// window accepts a partial copy.
#include "AcceptingWindow.h"
#include "common/CallByName.h"
#include "common/ErrorObject.h"
#include "data/DatabaseBuilder.h"
#include "data/Empresas.h"

#include <memory>
#include <string>
#include <vector>

class Spectator
{
public:
    explicit Spectator(bool answer = true)
    {
        registerFunction(EmpresaNames::askNoYes, [this, answer](const Arguments &arguments) {
            questions.push_back(arguments.at(0).text());
            return Value(answer);
        });
        registerFunction(EmpresaNames::alert, [this](const Arguments &arguments) {
            alerts.push_back(arguments.at(0).text());
            return Value();
        });
        m_previous = setErrorHandler([this](const ErrorObject &error) { errors.push_back(error.description); });
        setBuildWindowFactory([] { return std::make_unique<AcceptingWindow>(); });
    }
    ~Spectator()
    {
        setBuildWindowFactory({});
        setErrorHandler(m_previous);
        unregisterFunction(EmpresaNames::askNoYes);
        unregisterFunction(EmpresaNames::alert);
    }
    Spectator(const Spectator &) = delete;
    Spectator &operator=(const Spectator &) = delete;

    std::vector<std::string> questions, alerts, errors;

private:
    ErrorHandler m_previous;
};
