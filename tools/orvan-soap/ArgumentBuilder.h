#pragma once

#include "platform/soap/Envelope.h"

#include <QString>

#include <vector>

// The arguments of one call, built from command-line assignments: `name=value` for a parameter,
// `name.member=value` for a member of an object parameter, `name.items[2].key=value` inside arrays.
// Owns every slot and what they hold.
class ArgumentBuilder {
public:
    explicit ArgumentBuilder(const platform::soap::MethodInfo& method);
    ~ArgumentBuilder();
    ArgumentBuilder(const ArgumentBuilder&) = delete;
    ArgumentBuilder& operator=(const ArgumentBuilder&) = delete;

    void assign(const QString& assignment); // throws platform::Exception with the reason

    const std::vector<platform::soap::Argument>& arguments() const { return m_args; }
    const platform::soap::Argument& result() const { return m_result; }

private:
    const platform::soap::MethodInfo& m_method;
    std::vector<platform::soap::Argument> m_args;
    platform::soap::Argument m_result;
};
