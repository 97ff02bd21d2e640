// Exporting the report as a PDF: one export at a time, its outcome as a
// status line or an error line. The libraries load on the first export.
import { useCallback, useEffect, useRef, useState } from 'react';
import { inlineImages } from '../host/inlineImages';
import { REPORT_MISSING_MESSAGE, loadPdfLibraries, renderReportPdf, waitForReportAssets } from './reportPdf';

export interface ReportExportTarget {
  bodyId: string;
  detailId: string;
  fileName: string;
  /** Said with the outcome when the report has no detail page to export. */
  omittedDetail?: string;
}

export const PDF_FILTER = { name: 'PDF 报告', extensions: ['pdf'] };

export function useReportExport(target: ReportExportTarget) {
  const latest = useRef(target);
  latest.current = target;
  const busy = useRef(false);
  const mounted = useRef(true);
  const [exporting, setExporting] = useState(false);
  const [status, setStatus] = useState('');
  const [error, setError] = useState('');

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const exportReportPdf = useCallback(async () => {
    if (busy.current) return;
    busy.current = true;
    setExporting(true);
    setStatus('');
    setError('');
    const { bodyId, detailId, fileName, omittedDetail } = latest.current;
    const withNote = (text: string) => (omittedDetail ? `${text} ${omittedDetail}` : text);
    try {
      const body = document.getElementById(bodyId);
      if (!body) throw new Error(REPORT_MISSING_MESSAGE);
      // pictures of the app's own scheme would leave the canvas unexportable in the desktop shell
      await inlineImages(body);
      await waitForReportAssets(body);
      const libraries = await loadPdfLibraries();
      const bytes = await renderReportPdf({ body, detail: document.getElementById(detailId) }, libraries);
      const { saveBytesWithOutcome } = await import('../host/saveFile');
      const outcome = await saveBytesWithOutcome(fileName, bytes, [PDF_FILTER]);
      if (!mounted.current) return;
      if (outcome.kind === 'cancelled') setStatus('已取消导出。');
      else if (outcome.kind === 'saved') setStatus(withNote(`PDF 已保存到：${outcome.path}`));
      else setStatus(withNote('PDF 已开始下载。'));
    } catch (failure) {
      const text = failure instanceof Error && failure.message ? failure.message : '请重试。';
      if (mounted.current) setError(`导出失败：${text}`);
    } finally {
      busy.current = false;
      if (mounted.current) setExporting(false);
    }
  }, []);

  return { exporting, status, error, exportReportPdf };
}
