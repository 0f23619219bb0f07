# Values that must match a peer. Override one with -DNAME=value when configuring.

# The storage server: the fixed DES key and initial vector of the sign-on.
set(VARN_DES_KEY "VARN-KEY" CACHE STRING "Fixed DES key of the storage sign-on (8 characters)")
set(VARN_DES_IV "VARN--IV" CACHE STRING "DES initial vector of the storage sign-on (8 characters)")

# The trusted agent: the text that identifies a shared segment.

# The DCE cell: the base arc of the database attributes.

# The database server: the consistency tokens of the back end's packages.
