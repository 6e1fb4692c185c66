// The layer every tessaly extension module shares.  Module sources include
// only this header:
//   values.hpp    interned names, errors, calls, Python operations, iteration,
//                 with/try statements, imports, the recursion guard
//   function.hpp  the native function type, its table and what a body sees
//   module.hpp    the module builder: names, functions and classes in order
//   deck.hpp      recognising and decrypting password-protected decks
//   lxml.hpp      the libxml2 nodes behind lxml elements, for reading whole parts
#pragma once

#include "values.hpp"
#include "function.hpp"
#include "module.hpp"
#include "deck.hpp"
#include "lxml.hpp"
