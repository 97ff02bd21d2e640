import { afterFirstPaint, afterParse } from './firstPaint';

// The page's own loading line paints first; only then is the interface's code
// fetched and compiled, so that work never holds back the first frame.
void afterParse()
  .then(() => afterFirstPaint())
  .then(() => import('./startApp'))
  .then(({ startApp }) => startApp());
