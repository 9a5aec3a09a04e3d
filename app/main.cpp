#include "app/Main.h"

int main(int argc, char **argv)
{
    return MAIN(argc, argv);
}
