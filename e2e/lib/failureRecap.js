// A test reporter that, after the run, lists the tests that failed and why:
// a long run's log may be read from its end only, far from where a failure
// was reported.
export default async function* failureRecap(source) {
  const failed = [];
  for await (const event of source) {
    if (event.type !== 'test:fail') continue;
    // a test failing because of its subtests is told by them
    if (event.data.details?.error?.failureType === 'subtestsFailed') continue;
    failed.push(event.data);
  }
  if (failed.length === 0) return;
  yield `\n# failed tests (${failed.length}):\n`;
  for (const { name, file, details } of failed) {
    const cause = details.error?.cause ?? details.error;
    const lines = String(cause?.message ?? cause).split('\n').slice(0, 8);
    yield `#   ${file ?? ''}: ${name}\n#     ${lines.join('\n#     ')}\n`;
  }
}
