# Values that must match a peer. Override one with -DNAME=value when configuring.

# The storage server: the fixed DES key and initial vector of the sign-on.
set(VARN_DES_KEY "VARN-KEY" CACHE STRING "Fixed DES key of the storage sign-on (8 characters)")
set(VARN_DES_IV "VARN--IV" CACHE STRING "DES initial vector of the storage sign-on (8 characters)")

# The trusted agent: the text by which it knows that the library has started it.
set(VARN_AGENT_ID "VARN-trusted-agent-protocol-0001" CACHE STRING
    "Identification argument of the trusted agent (32 characters)")

# The DCE cell: the base arc of the database attributes.
set(VEK_DCE_BASE_ARC "2.999.1" CACHE STRING "Base arc of the database attributes in the cell's schema")

# The database server: the consistency tokens of the back end's packages.
set(VEK_PACKAGE_TOKEN_CS "VEKBPCS1" CACHE STRING "Token of the cursor-stability package (8 characters)")
set(VEK_PACKAGE_TOKEN_RR "VEKBPRR1" CACHE STRING "Token of the repeatable-read package (8 characters)")
set(VEK_PACKAGE_TOKEN_UR "VEKBPUR1" CACHE STRING "Token of the uncommitted-read package (8 characters)")
set(VEK_PACKAGE_TOKEN_RS "VEKBPRS1" CACHE STRING "Token of the read-stability package (8 characters)")
set(VEK_PACKAGE_TOKEN_NC "VEKBPNC1" CACHE STRING "Token of the no-commit package (8 characters)")
