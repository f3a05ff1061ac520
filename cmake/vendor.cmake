# Who publishes the program: the packages' vendor and the executable's company name.
set(TOVRIN_VENDOR "Oltrane")
