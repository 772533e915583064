/*
 * Keeps the three selection lists and their objects' marks in step. Every select operation first
 * clears the marks of the nodes and links that are listed now. SelectLink and SelectCCTV then
 * empty the lists, while SelectNode keeps them.
 */
#include "ViewSelection.h"

#include <algorithm>

#include "CDrawLine.h"
#include "CDrawObj.h"
#include "GlobalArrays.h"

namespace {

// Only listed objects lose their marks, so a node taken off by DeselectNode keeps its mark through
// later selections.
void ClearNodeAndLinkMarks()
{
  for (CDrawNode* n : g_SelectedNodes)
    n->m_nSelectMark = 0;
  for (CDrawLine* l : g_SelectedLinks)
    l->m_nSelectMark = 0;
}

template <class T>
bool RemoveFrom(std::vector<T*>& list, T* item)
{
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end())
    return false;
  list.erase(it);
  return true;
}

}  // namespace

bool SelectNode(CDrawNode* node)
{
  ClearNodeAndLinkMarks();
  if (!node)
    return false;
  node->m_nSelectMark = 1;
  // Removing before appending moves a node that was already listed to the end rather than listing
  // it twice.
  RemoveFrom(g_SelectedNodes, node);
  g_SelectedNodes.push_back(node);
  return true;
}

bool SelectLink(CDrawLine* link)
{
  ClearNodeAndLinkMarks();
  g_SelectedNodes.clear();
  g_SelectedLinks.clear();
  if (link) {
    link->m_nSelectMark = 2;
    g_SelectedLinks.push_back(link);
  }
  return true;
}

bool SelectCCTV(CDrawCCTV* camera)
{
  // The lists are emptied before the camera is appended, so it becomes the only listed camera.
  ClearSelection();
  if (camera) {
    camera->m_nShown = 1;
    g_SelectedCCTVs.push_back(camera);
  }
  return true;
}

void ClearSelection()
{
  ClearNodeAndLinkMarks();
  for (CDrawCCTV* c : g_SelectedCCTVs)
    c->m_nShown = 1;
  g_SelectedNodes.clear();
  g_SelectedLinks.clear();
  g_SelectedCCTVs.clear();
}

bool DeselectNode(CDrawNode* node)
{
  return RemoveFrom(g_SelectedNodes, node);
}

bool DeselectLink(CDrawLine* link)
{
  return RemoveFrom(g_SelectedLinks, link);
}

CDrawLine* SelectedLink()
{
  // The most recently appended link, which SelectLink leaves as the only one.
  return g_SelectedLinks.empty() ? nullptr : g_SelectedLinks.back();
}
