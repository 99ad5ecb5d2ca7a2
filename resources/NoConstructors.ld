/* Added to the DLL's link: its entry point runs no static constructors, so the
   constructor list the linker gathers must hold only its two end marks. */
ASSERT(___DTOR_LIST__ - ___CTOR_LIST__ == 8,
       "a process-wide object needs a constructor run: make its initializer constant")
