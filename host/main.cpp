/*
 * Turns the command line into options, then prints the help or runs the work. The exit status is
 * runHost's own answer, 0 after the help, 2 for a UsageError and 1 for another standard exception.
 */
#include "host/HostError.h"
#include "host/HostOptions.h"
#include "host/HostProgram.h"

#include <cstdio>
#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace Vantrel::Host;
    try
    {
        const HostOptions options = parseOptions(argc, argv);
        if (options.help)
        {
            std::cout << helpText();
            return 0;
        }
        return runHost(options, std::cout);
    }
    catch (const UsageError& error)
    {
        std::cerr << "vantrel-host: " << error.what() << "\n";
        return 2;
    }
    catch (const std::exception& error)
    {
        // Figures already printed come out before the error message.
        std::cout.flush();
        std::cerr << "vantrel-host: " << error.what() << "\n";
        return 1;
    }
}
