#pragma once

#include "core/serialization/XmlMarkupScan.h"

#include <cstddef>

// What one load of content from anyone (a skin with its includes, sub-skins
// and scripts, a model file, a preset or state) may cost at most, shared by
// all its levels. Each is far above what the factory skin and the samples
// use, so that only a hostile or broken file meets one; a load that does is
// refused with its reason in the log.
namespace Velk::AppEngine::ContentBudgets {

// Documents read by one load: the file itself, every INCLUDE and every
// build-time script include, counted each time it is read.
constexpr size_t kMaxDocuments = 4096;
// Bytes of all those documents together.
constexpr size_t kMaxDocumentBytes = size_t(256) << 20;
// Elements handed on to the element handlers, those of included files and
// every repeat's copies counted. Real skins hand on a few hundred; at a
// million a template that calls itself twice kept a load busy for seconds.
constexpr size_t kMaxReplayedElements = 250000;
// Bytes of text that variables, defines and entities put in, all together,
// with the attribute text of every element a template or repeat copies.
constexpr size_t kMaxSubstitutedBytes = size_t(256) << 20;

// Of those, what the entities of one XML document may expand to: the reader
// builds an attribute whole before it can be refused.
constexpr size_t kMaxEntityTextPerDocument = size_t(32) << 20;
// Bytes of one attribute value (or name) as the document holds it or its
// entities make it, and of one text, comment, CDATA section or processing
// instruction as it holds it: the reader builds each whole, an attribute at
// about a dozen bytes of memory per byte, before anything can refuse it, so
// a longer one ends the document before it is read. Core's, which the
// tinyxml2 reads of content share (core/serialization/XmlMarkupScan.h).
constexpr size_t kMaxAttributeBytes = Velk::Serialization::kMaxXmlAttributeBytes;
constexpr size_t kMaxNodeBytes = Velk::Serialization::kMaxXmlNodeBytes;

// Sub-skins (VUIML_WIDGET, windows) loaded by one skin, all levels together.
constexpr size_t kMaxSubSkinLoads = 1024;

// Elements open inside one another in one skin's parse, its includes,
// templates and repeats counted (real skins nest about ten deep). Every
// level beyond costs a frame in each walk of the widgets and layout cells
// the elements build.
constexpr size_t kMaxElementDepth = 256;
// Elements open inside one another in one document as the XML reader reads
// it: what lies deeper than the element budget is skipped up to here, and
// the document ends here (the reader's own bookkeeping grows with the square
// of the depth).
constexpr size_t kMaxDocumentDepth = 2 * kMaxElementDepth;
// Layout cells inside one another in one tree, the cells of sub-skins below
// the cell that holds them counted: room for a deep sub-skin in a deep skin.
constexpr size_t kMaxLayoutDepth = 2 * kMaxElementDepth;

// Leaf actions one run of a sequence may start, nested sequences expanded.
constexpr size_t kMaxSequenceLeafActions = 100000;
// Sequences one run may start, itself and nested ones counted: a fan-out
// over sequences that run nothing stops here (a binary fan-out reaches the
// leaf budget first).
constexpr size_t kMaxSequenceRuns = 4 * kMaxSequenceLeafActions;
// Sequences running inside one another on one thread (a loop through
// actions that are not sequences, such as triggers, ends here).
constexpr size_t kMaxSequenceDepth = 64;
// Sequences one loop check looks at when a sequence connects: a file made to
// cost every check all its sequences is checked no further, and a loop it
// hides that way ends at the nesting budget when it runs.
constexpr size_t kMaxSequenceLoopCheck = 256;

// What a skin window's timers and triggers may do on one thread: within each
// turn of this much real time, their runs may take this much of it together;
// what would go beyond waits for the next turn. Runs are cut only once they
// have also computed for a while (not merely waited for a processor).
constexpr int kTriggeredTurnSpanMs = 100;
constexpr int kMaxTriggeredWorkPerTurnMs = 50;
constexpr int kMinTriggeredComputingPerCutMs = 10;
// What the runs that answer one input of the user (those it starts and those
// posted while it is handled, not what they post) may take together, outside
// the turns. One input is a click, a key with its repeats and the characters
// it types, or a movement of the mouse or the wheel.
constexpr int kMaxUserInputRunMs = 1000;
// Processor time the skin's own runs on all the window's threads (its
// thread, its workers', its items' workers') may take together per turn:
// about one processor, whatever the number of workers.
constexpr int kMaxWindowWorkPerTurnMs = 100;
// A load of a skin window that its skin asks for without a click or key
// given to the window (gui.Reload from a timer, its skin file or zoom
// written, two skins naming each other): no sooner than this after the last
// such load ended, on the window's clock, and its processor time counts in
// the window's account above.
constexpr int kMinContentReloadIntervalMs = 1000;
// Worker models (threads) one skin window has at once, those of its
// collection items and sub-skins included.
constexpr int kMaxWorkerModelsPerWindow = 16;
// Threads content starts in one skin window, of every kind together (script
// threads of every engine of the window, workers, requests, name look-ups a
// request left behind), counted while they run, across reloads of the
// window: a skin that reloads itself starts no fresh account.
constexpr int kMaxContentThreadsPerWindow = 64;

// Script text: brackets and statements inside one another (real scripts
// nest about ten deep). The script library's parser and compiler take a
// frame of the stack for each level, and a few thousand levels end the
// process; texts are measured before they are compiled.
constexpr size_t kMaxScriptNesting = 256;
// Operators in one expression of a script: the compile's time grows with the
// square of a chain's length (8,000 took 0.6 s).
constexpr size_t kMaxScriptExpressionOperators = 1024;
// Conditions ("a ? b : c") in one statement of a script: their compile time
// grows with the cube of their number (256 took half a second).
constexpr size_t kMaxScriptStatementConditions = 64;
// Bytes of one name (or number) in a script: the script library stops the
// process on a type named with 100 bytes or more, and ends on a stack fault
// when a message it formats about a function passes about 1,000.
constexpr size_t kMaxScriptNameBytes = 99;
// Bytes of one name content gives that the product declares to the script
// library for it (a class a skin names, an object's id as a member or a
// global): real skins use a few dozen.
constexpr size_t kMaxScriptDeclaredNameBytes = 80;
static_assert(kMaxScriptDeclaredNameBytes <= kMaxScriptNameBytes);
// Lambdas inside one another in a script: the library names each after the
// one around it, and a name that passes about 1,000 bytes ends the process
// the same way (at about 90 levels).
constexpr size_t kMaxScriptLambdaNesting = 32;
// Bytes of one text a running script compiles (exec, eval, compile,
// compileEval): each call compiles anew, and a compile cannot be stopped
// half-way. The costliest text this size that passes the bounds above took
// 1.6 s of processor time (conditions), most take well under one.
constexpr size_t kMaxScriptEvalBytes = size_t(64) << 10;

// New script texts one skin window may have tried (compiled first by the
// trial helper) in one second: a load tries its scripts together, so real
// skins stay far below it; a timer that evals a new text each tick is
// refused past it, with one line, and tries again the next second.
constexpr int kMaxScriptTrialsPerSecond = 64;
// Trial helpers one skin window's texts may end in one second (a text that
// crashes its helper, runs past its time, or stops it): each costs a new
// helper. Past it the window's new texts wait for the next second.
constexpr int kMaxTrialHelperEndsPerSecond = 8;

// Bytes the scripts of one skin window keep together in strings, arrays,
// dictionaries and bitmaps, its sub-skins' and script threads' included,
// across reloads of the window (each string or array is bounded by itself
// too, at 64 MiB). Real skins keep a few MiB; what would pass it raises a
// script exception.
constexpr size_t kMaxScriptMemoryPerWindow = size_t(384) << 20;

// Directory scans: entries listed and folder depth below the scanned folder.
constexpr size_t kMaxScanEntries = 200000;
constexpr size_t kMaxScanDepth = 64;

// Bytes of one object file a skin's load or save action reads or writes.
constexpr size_t kMaxObjectFileBytes = size_t(256) << 20;

// A LoadURL response file (as much as its body string), and what all the
// files of a skin's data folder may hold together once a response file is
// written there: a skin that downloads on a timer fills no disk.
constexpr size_t kMaxResponseFileBytes = size_t(64) << 20;
constexpr size_t kMaxDataFolderBytes = size_t(256) << 20;
// Entries looked at when a data folder is measured; one with more counts as
// full.
constexpr size_t kMaxDataFolderEntries = 10000;
// A LoadURL answer's status line and header lines together, and how many
// lines they may be: real answers send a few kilobytes in a few dozen lines,
// and the HTTP library keeps every line it reads until the last. A line of
// the body's framing (a chunk size) is held to the same bytes.
constexpr size_t kMaxResponseHeaderBytes = size_t(256) << 10;
constexpr size_t kMaxResponseHeaderLines = 1000;
// What one LoadURL request may take in all, from its first connection to the
// end of its last redirect's answer (a full response file at 1 Mbit/s takes
// about 9 minutes); an answer still coming then is stopped.
constexpr int kMaxRequestSeconds = 900;
// The response bodies one skin window keeps in its strings together,
// reserved as they arrive (each body at most 64 MiB): two full ones; an
// answer that would pass it is stopped.
constexpr size_t kMaxResponseBodyBytesPerWindow = size_t(128) << 20;
// Threads one skin window's requests run on at once, those still ending
// after a re-run, a cancel, a reload or the window's end included (a name
// look-up that does not answer cannot be stopped, only left); a request past
// it is not asked. They count in the window's threads above as well.
constexpr size_t kMaxRequestThreadsPerWindow = 32;
// A request asked with threaded="false" runs on a thread of its own too.
// Run by a sequence, the rest of the sequence waits for its answer without
// holding the thread. Run by anything else, its run waits for it at most this
// long, and the runs of one thread wait for such requests at most this long
// together in each span; a request not answered by then goes on, and its
// answer is delivered as a threaded one's.
constexpr int kMaxDirectRequestWaitMs = 250;
constexpr int kDirectRequestWaitSpanMs = 1000;

// Pixels of the pictures one load decodes, rasterises or scales, its
// sub-skins included (256 MB of 32-bit pixels), counted from each picture's
// header before it is decoded; a picture that would pass it is left out and
// the load goes on. One 16384 x 16384 picture alone passes it; the factory
// skin and the samples use about 1.3 million.
constexpr size_t kMaxDecodedPixels = size_t(1) << 26;
// A skin window's loads share its pixel account: a load counts them anew
// only once the account is this old, so that a skin reloading itself decodes
// no more than a full account this often (a reload frees the pictures of the
// load before, and a user's reloads rarely come faster).
constexpr int kMinPixelAccountSeconds = 10;
// Seconds of drawing (as the SVG draw cost counts them, a second about one
// paint's budget) that a skin window's pictures may take in all for what it
// keeps of them: rasters drawn over paints, bitmap copies and masks alike.
// Past it what was drawn is kept as it is, told once; its reloads share it
// with the pixels above. The factory skin and the samples take a few
// hundredths of a second of it.
constexpr double kMaxWindowPictureDrawSeconds = 3.0;

// A cursor file an element names (a 256 x 256 true-colour cursor is about 260 KB).
constexpr size_t kMaxCursorFileBytes = size_t(4) << 20;
// Cursor files the scripts of one skin window load (Vk::Mouse::LoadCursor),
// each kept until the window goes: real skins use a few, and 32 of the
// largest cursors (256 x 256) hold 8 MB.
constexpr size_t kMaxScriptCursorsPerWindow = 32;

// Messages (and bytes of their text) the log of a running skin keeps until
// they are taken: beyond, the oldest are dropped and counted. A load keeps
// all of its own.
constexpr size_t kMaxRunLogMessages = 1000;
constexpr size_t kMaxRunLogBytes = size_t(1) << 20;

} // namespace Velk::AppEngine::ContentBudgets
