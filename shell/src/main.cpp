#include "lib/run.h"

int main()
{
    return orvane::run();
}
